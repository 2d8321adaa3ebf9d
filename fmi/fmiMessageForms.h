// The three message forms that both interfaces define on their own instance
// record: instanceLog under a given name and category, instanceMessage and
// instanceMessageV under the instance's own name with an empty category.
// They only gather their arguments for the interface's instanceLogV
// (record, name, status, category, format, va_list), which the file that
// expands FMI_MESSAGE_FORMS defines before it.
#ifndef FMIMESSAGEFORMS_H
#define FMIMESSAGEFORMS_H

#include <stdarg.h>

#define FMI_MESSAGE_FORMS(Instance)                                                           \
    void instanceLog(Instance* instance, const char* instanceName, int status,                \
                     const char* category, const char* format, ...) {                         \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        instanceLogV(instance, instanceName, status, category, format, args);                 \
        va_end(args);                                                                         \
    }                                                                                         \
                                                                                              \
    void instanceMessage(Instance* instance, int status, const char* format, ...) {           \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        instanceLogV(instance, instance->instanceName, status, "", format, args);             \
        va_end(args);                                                                         \
    }                                                                                         \
                                                                                              \
    void instanceMessageV(Instance* instance, int status, const char* format, va_list args) { \
        instanceLogV(instance, instance->instanceName, status, "", format, args);             \
    }

#endif

// What an FMU's logger is handed, as test programs that load a deliverable
// collect it for byte-exact checks: the status and the formatted text.
#ifndef LOGGEDMESSAGE_H
#define LOGGEDMESSAGE_H

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>

struct Message {
    int status;
    std::string text;
    bool operator==(const Message& other) const {
        return status == other.status && text == other.text;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << "{" << m.status << ", \"" << m.text << "\"}";
}

// The text a logger's format and arguments make, however long (up to its
// first NUL, as a C host prints it).
inline std::string formattedText(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char small[1024];
    int length = vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (length >= 0 && (size_t)length < sizeof small) {
        text = small;
    } else if (length > 0) {
        text.resize((size_t)length + 1);
        vsnprintf(&text[0], text.size(), format, again);
        text.resize(strlen(text.c_str()));
    }
    va_end(again);
    return text;
}

#endif

// The voltage-controlled bus systems' memory, for inspection.
#ifndef OSKARILVCBUS_H
#define OSKARILVCBUS_H

#include <stdint.h>

#include "oskarilsystemframe.h"

// The static memory of bus system 1 to 4 or 6 to 9; null for other numbers.
OskarilSystemStorage<3>* oskarilBusSystemStorage(int32_t number);

#endif

// One Pelmarest evaluation context driven through dsblock_, as an FMI
// interface drives it.
#ifndef PELMARESTCALL_H
#define PELMARESTCALL_H

#include "modelcall.h"

using PelmarestCall = ModelCall<5, 1, 1, 199, 78, 6>;

#endif

// The delay(expr, delayTime) operator of the plant model: store the current
// point, read the value delayTime seconds earlier.
#ifndef DELAYPAIR_H
#define DELAYPAIR_H

// Stores (time, value) in the line and returns the delayed value.
double delayUpdate(double number, double delayTime, double time, double value);
// Value of the line at time - delayTime, interpolated linearly.
double delayRead(const double* number, const double* delayTime, const double* time);

#endif

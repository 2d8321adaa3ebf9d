// Captures every text of the runtime's message core, for byte-exact checks.
#ifndef CAPTURE_H
#define CAPTURE_H

#include <string>
#include <vector>

struct CapturedMessage {
    std::string text;
    int status;
    int immediate;
};

// Installs the capturing sink and clears what was captured before.
void startCapture();
// Messages captured since startCapture.
const std::vector<CapturedMessage>& capturedMessages();
// Texts only, in order.
std::vector<std::string> capturedTexts();

#endif

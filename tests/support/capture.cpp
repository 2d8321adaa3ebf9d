/*
 * Registers captureSink as the message sink; each message it gets joins one static list, which the
 * readers return by reference or as a vector of copied texts.
 */
#include "capture.h"

#include "messages.h"

static std::vector<CapturedMessage> captured;

static void captureSink(const char* text, int status, int immediate) {
    captured.push_back(CapturedMessage{text, status, immediate});
}

void startCapture() {
    captured.clear();
    setMessageSink(captureSink);
}

const std::vector<CapturedMessage>& capturedMessages() { return captured; }

std::vector<std::string> capturedTexts() {
    std::vector<std::string> texts;
    for (const CapturedMessage& m : captured) texts.push_back(m.text);
    return texts;
}

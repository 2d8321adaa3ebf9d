/*
 * Makes outside text printable in a message by writing each control byte as \xHH, a line feed as
 * \x0a.
 */
#include "shown_text.h"

namespace fmuhost {

void appendShownByte(std::string& shown, char c) {
    static const char hex[] = "0123456789abcdef";
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    } else {
        shown += c;
    }
}

std::string shownField(const std::string& text) {
    std::string shown;
    for (char c : text) {
        appendShownByte(shown, c);
    }
    return shown;
}

std::string shortened(const std::string& text) {
    // Cutting comes before escaping, so no escape made here is split, and the result can exceed 40
    // characters.
    return shownField(text.size() <= 40 ? text : text.substr(0, 37) + "...");
}

}  // namespace fmuhost

// How a message shows a text that came from outside (the command line, an
// input file, the archive or the model description).
#ifndef FMUHOST_SHOWN_TEXT_H
#define FMUHOST_SHOWN_TEXT_H

#include <string>

namespace fmuhost {

// Control bytes (a NUL among them) as \xHH, so that nothing cuts or
// garbles the message.
std::string shownField(const std::string& text);
// One byte of such a text: a control byte as \xHH, any other as itself.
void appendShownByte(std::string& shown, char c);

// The same of at most 40 characters of the text, its first 37 and "..."
// when it is longer: a long name does not flood the line.
std::string shortened(const std::string& text);

}  // namespace fmuhost

#endif

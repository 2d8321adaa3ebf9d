/*
 * Checks names by recursive descent over a single cursor. Each read function starts at pos and
 * moves it past what it accepts. On false the cursor stays where reading stopped, so callers give
 * up at once and never try another reading. The structured check starts at 0 and also requires the
 * cursor to end at the end of the text; the flat check only looks for forbidden characters.
 */
#include "variable_names.h"

#include <cstring>

namespace conformance {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNondigit(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads digit {digit} at pos; false when there is none.
bool readUnsigned(const std::string& s, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < s.size() && isDigit(s[pos])) {
        ++pos;
    }
    return pos > start;
}

bool readQuotedName(const std::string& s, std::size_t& pos) {
    // Quote and backslash are left out on purpose: a bare quote ends the name, and a backslash
    // must start one of the escape pairs below.
    static const char qChars[] = "!#$%&()*+,-./:;<>=?@[]^{}|~ ";
    static const char escapes[] = "'\"?\\abfnrtv";
    ++pos;  // opening quote
    std::size_t count = 0;
    while (pos < s.size() && s[pos] != '\'') {
        const char c = s[pos];
        if (c == '\\') {
            if (pos + 1 >= s.size() || std::strchr(escapes, s[pos + 1]) == nullptr) {
                return false;
            }
            pos += 2;
        } else if (isDigit(c) || isNondigit(c) || std::strchr(qChars, c) != nullptr) {
            ++pos;
        } else {
            return false;
        }
        ++count;
    }
    // The loop also stops at the end of the text, so an unclosed quote fails here, as does the
    // empty name ''.
    if (pos >= s.size() || count == 0) {
        return false;
    }
    ++pos;  // closing quote
    return true;
}

bool readBName(const std::string& s, std::size_t& pos) {
    // Reached after a trailing dot: "a." leaves the cursor at the end and is refused.
    if (pos >= s.size()) {
        return false;
    }
    if (s[pos] == '\'') {
        return readQuotedName(s, pos);
    }
    if (!isNondigit(s[pos])) {
        return false;
    }
    ++pos;
    while (pos < s.size() && (isDigit(s[pos]) || isNondigit(s[pos]))) {
        ++pos;
    }
    return true;
}

bool readArrayIndices(const std::string& s, std::size_t& pos) {
    ++pos;  // "["
    if (!readUnsigned(s, pos)) {
        return false;
    }
    while (pos < s.size() && s[pos] == ',') {
        ++pos;
        if (!readUnsigned(s, pos)) {
            return false;
        }
    }
    if (pos >= s.size() || s[pos] != ']') {
        return false;
    }
    ++pos;
    return true;
}

bool readIdentifier(const std::string& s, std::size_t& pos) {
    for (;;) {
        if (!readBName(s, pos)) {
            return false;
        }
        if (pos < s.size() && s[pos] == '[' && !readArrayIndices(s, pos)) {
            return false;
        }
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            continue;
        }
        return true;
    }
}

bool readName(const std::string& s, std::size_t& pos, bool nested, bool allowDerivative) {
    if (allowDerivative && s.compare(pos, 4, "der(") == 0) {
        pos += 4;
        // Without nesting, der(der(x)) fails: readIdentifier takes the inner "der" as a plain name
        // and stops at "(", where a comma or ")" is required.
        const bool inner = nested ? readName(s, pos, true, true) : readIdentifier(s, pos);
        if (!inner) {
            return false;
        }
        if (pos < s.size() && s[pos] == ',') {
            ++pos;
            if (!readUnsigned(s, pos)) {
                return false;
            }
        }
        if (pos >= s.size() || s[pos] != ')') {
            return false;
        }
        ++pos;
        return true;
    }
    return readIdentifier(s, pos);
}

}  // namespace

bool isFlatName(const std::string& name) {
    return !name.empty() && name.find_first_of("\r\n\t") == std::string::npos;
}

bool isStructuredName(const std::string& name, bool nestedDerivatives) {
    std::size_t pos = 0;
    return readName(name, pos, nestedDerivatives, true) && pos == name.size();
}

}  // namespace conformance

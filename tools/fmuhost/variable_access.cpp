/*
 * Moves values between the host's text and number forms and the typed calls of a VariableAccess.
 * Two setters switch on the variable's type, convert, and pass on one value by its value
 * reference; input that does not convert is refused with a message before any call is made.
 * Reading goes through a ValueReader, which sorts its variables by type once, at construction, and
 * remembers the place of each. Each read then fetches type by type and puts the results back in
 * the caller's order.
 */
#include "variable_access.h"

#include <cmath>

#include "options.h"
#include "shown_text.h"

namespace fmuhost {

bool setFromText(VariableAccess& access, const Variable& variable, const std::string& text,
                 std::string& error) {
    const std::string bad = "invalid " + std::string(typeName(variable.type)) + " value '" +
                            shortened(text) + "' for " + shortened(variable.name);
    switch (variable.type) {
        case VariableType::Real: {
            double value = 0.0;
            const NumberText read = readDouble(text, value);
            // Told apart from malformed text so that the message can say the number itself is the
            // trouble.
            if (read == NumberText::OutOfRange) {
                error = "Real value '" + shortened(text) + "' for " + shortened(variable.name) +
                        outOfRangeWords;
                return false;
            }
            if (read != NumberText::Finite) {
                error = bad;
                return false;
            }
            return access.setReal(variable.valueReference, value, error);
        }
        case VariableType::Integer: {
            int value = 0;
            if (!parseInt32(text, value)) {
                error = bad;
                return false;
            }
            return access.setInteger(variable.valueReference, value, error);
        }
        case VariableType::Boolean:
            // The match is exact: "True" or "1.0" is refused as invalid.
            if (text == "true" || text == "1") {
                return access.setBoolean(variable.valueReference, true, error);
            }
            if (text == "false" || text == "0") {
                return access.setBoolean(variable.valueReference, false, error);
            }
            error = bad;
            return false;
        case VariableType::String: return access.setString(variable.valueReference, text, error);
    }
    return false;
}

bool setNumber(VariableAccess& access, const Variable& variable, double value, std::string& error) {
    switch (variable.type) {
        case VariableType::Real: return access.setReal(variable.valueReference, value, error);
        case VariableType::Integer: {
            // In the default rounding mode ties go to the even neighbour: 2.5 becomes 2, 3.5
            // becomes 4.
            const double rounded = std::nearbyint(value);
            // The range is tested before the cast, which would be undefined for a value that int
            // cannot hold. Written as a negated condition so that NaN, which fails every
            // comparison, is refused too.
            if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
                error = "value " + std::to_string(value) + " does not fit Integer " +
                        shortened(variable.name);
                return false;
            }
            return access.setInteger(variable.valueReference, static_cast<int>(rounded), error);
        }
        case VariableType::Boolean:
            return access.setBoolean(variable.valueReference, value != 0.0, error);
        case VariableType::String: break;
    }
    error = "String variable " + shortened(variable.name) + " cannot take a number";
    return false;
}

// For the types Real, Integer, Real the slots become {0, 2} for Real and {1} for Integer. Only
// references and places are copied, so the Variable objects are not needed after construction.
ValueReader::ValueReader(const std::vector<const Variable*>& variables) {
    count_ = variables.size();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const Variable& v = *variables[i];
        switch (v.type) {
            case VariableType::Real:
                realRefs_.push_back(v.valueReference);
                realSlots_.push_back(i);
                break;
            case VariableType::Integer:
                integerRefs_.push_back(v.valueReference);
                integerSlots_.push_back(i);
                break;
            case VariableType::Boolean:
                booleanRefs_.push_back(v.valueReference);
                booleanSlots_.push_back(i);
                break;
            case VariableType::String:
                stringRefs_.push_back(v.valueReference);
                texts_.slots.push_back(i);
                break;
        }
    }
}

bool ValueReader::read(VariableAccess& access, std::vector<double>& values,
                       std::string& error) const {
    // Sizes the row and clears what an earlier read left. After a failed read, values may be
    // partly filled.
    values.assign(count_, 0.0);
    if (!realRefs_.empty()) {
        std::vector<double>& got = reals_;
        if (!access.getReal(realRefs_, got, error)) {
            return false;
        }
        // Relies on the getter giving one value per reference, in the order of the references.
        for (std::size_t i = 0; i < realSlots_.size(); ++i) {
            values[realSlots_[i]] = got[i];
        }
    }
    if (!integerRefs_.empty()) {
        std::vector<int>& got = integers_;
        if (!access.getInteger(integerRefs_, got, error)) {
            return false;
        }
        for (std::size_t i = 0; i < integerSlots_.size(); ++i) {
            values[integerSlots_[i]] = got[i];
        }
    }
    if (!booleanRefs_.empty()) {
        std::vector<bool>& got = booleans_;
        if (!access.getBoolean(booleanRefs_, got, error)) {
            return false;
        }
        for (std::size_t i = 0; i < booleanSlots_.size(); ++i) {
            values[booleanSlots_[i]] = got[i] ? 1.0 : 0.0;
        }
    }
    // The slots were set at construction in the order of stringRefs_, so text i belongs to slot i.
    if (!stringRefs_.empty() && !access.getString(stringRefs_, texts_.texts, error)) {
        return false;
    }
    return true;
}

}  // namespace fmuhost

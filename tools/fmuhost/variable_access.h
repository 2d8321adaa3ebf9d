// Value access by variable, the same for every FMI version: the instance
// classes supply the typed calls, this file the conversions.
#ifndef FMUHOST_VARIABLE_ACCESS_H
#define FMUHOST_VARIABLE_ACCESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "csv.h"
#include "model_description.h"

namespace fmuhost {

using ValueReferences = std::vector<std::uint32_t>;

class VariableAccess {
public:
    virtual ~VariableAccess() = default;
    virtual bool getReal(const ValueReferences& refs, std::vector<double>& values,
                         std::string& error) = 0;
    virtual bool getInteger(const ValueReferences& refs, std::vector<int>& values,
                            std::string& error) = 0;
    virtual bool getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                            std::string& error) = 0;
    virtual bool getString(const ValueReferences& refs, std::vector<std::string>& values,
                           std::string& error) = 0;
    virtual bool setReal(std::uint32_t vr, double value, std::string& error) = 0;
    virtual bool setInteger(std::uint32_t vr, int value, std::string& error) = 0;
    virtual bool setBoolean(std::uint32_t vr, bool value, std::string& error) = 0;
    virtual bool setString(std::uint32_t vr, const std::string& value, std::string& error) = 0;
};

// Converts the text to the variable's type and sets it.
bool setFromText(VariableAccess& access, const Variable& variable, const std::string& text,
                 std::string& error);
// Sets a number; Integer variables get it rounded, Boolean ones non-zero as true.
bool setNumber(VariableAccess& access, const Variable& variable, double value, std::string& error);

// Reads a fixed list of variables, one call per type: the numbers into
// values, the String variables' texts into texts() (their slots in values
// stay 0).
class ValueReader {
public:
    explicit ValueReader(const std::vector<const Variable*>& variables);
    bool read(VariableAccess& access, std::vector<double>& values, std::string& error) const;
    // The String variables of the last read, by their places in values.
    const TextColumns& texts() const { return texts_; }

private:
    ValueReferences realRefs_, integerRefs_, booleanRefs_, stringRefs_;
    std::vector<std::size_t> realSlots_, integerSlots_, booleanSlots_;
    std::size_t count_ = 0;
    // Kept between reads, so that reading a row allocates nothing (but the
    // texts that outgrow their strings).
    mutable std::vector<double> reals_;
    mutable std::vector<int> integers_;
    mutable std::vector<bool> booleans_;
    mutable TextColumns texts_;
};

}  // namespace fmuhost

#endif

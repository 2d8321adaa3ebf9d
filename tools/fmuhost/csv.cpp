#include "csv.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "options.h"

namespace fmuhost {

std::string formatNumber(double value)
{
    if (value == 0.0) {
        return "0";  // also for -0, which only looks like a sign error
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string quoteField(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

CsvWriter::~CsvWriter()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool CsvWriter::open(const std::string& path, const std::vector<std::string>& columns,
                     std::string& error)
{
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    header_.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            header_ += ',';
        }
        header_ += quoteField(columns[i]);
    }
    failed_ = std::fprintf(file_, "%s\n", header_.c_str()) < 0;
    return true;
}

void CsvWriter::writeRow(const std::vector<double>& values)
{
    if (file_ == nullptr) {
        return;
    }
    last_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            last_ += ',';
        }
        last_ += formatNumber(values[i]);
    }
    if (std::fprintf(file_, "%s\n", last_.c_str()) < 0) {
        failed_ = true;
    }
    ++rows_;
}

bool CsvWriter::close(std::string& error)
{
    if (file_ == nullptr) {
        return true;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) {
        error = "writing " + path_ + " failed";
        return false;
    }
    return true;
}

long CsvTable::columnIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == name) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

double CsvTable::heldValueAt(std::size_t column, double t) const
{
    if (rows.empty() || column >= columns.size()) {
        return 0.0;
    }
    std::size_t lo = 0;
    std::size_t hi = rows.size();
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rows[mid][0] <= t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return rows[lo][column];
}

double CsvTable::valueAt(std::size_t column, double t) const
{
    if (rows.empty() || column >= columns.size()) {
        return 0.0;
    }
    if (t < rows.front()[0]) {
        return rows.front()[column];
    }
    // Last row whose time is not after t.
    std::size_t lo = 0;
    std::size_t hi = rows.size();
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rows[mid][0] <= t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (lo + 1 >= rows.size()) {
        return rows[lo][column];
    }
    const std::vector<double>& a = rows[lo];
    const std::vector<double>& b = rows[lo + 1];
    const double span = b[0] - a[0];
    if (span <= 0.0) {
        return a[column];
    }
    const double s = (t - a[0]) / span;
    return a[column] + s * (b[column] - a[column]);
}

namespace {

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r";
    const std::string::size_type begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) {
        return std::string();
    }
    const std::string::size_type end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

// Splits one line at commas outside double quotes; "" inside quotes is a quote.
bool splitLine(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && trim(field).empty()) {
            quoted = true;
            wasQuoted = true;
            field.clear();
        } else if (c == ',') {
            fields.push_back(wasQuoted ? field : trim(field));
            field.clear();
            wasQuoted = false;
        } else if (!wasQuoted) {
            field += c;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return false;
        }
    }
    if (quoted) {
        return false;
    }
    fields.push_back(wasQuoted ? field : trim(field));
    return true;
}

}  // namespace

bool parseCsv(const std::string& text, CsvTable& table, std::string& error)
{
    table = CsvTable();
    std::istringstream stream(text);
    std::string line;
    std::size_t lineNumber = 0;
    std::vector<std::string> fields;
    while (std::getline(stream, line)) {
        ++lineNumber;
        if (trim(line).empty() || trim(line)[0] == '#') {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber);
        if (!splitLine(line, fields)) {
            error = where + ": unbalanced quotes";
            return false;
        }
        if (table.columns.empty()) {
            for (const std::string& name : fields) {
                if (name.empty()) {
                    error = where + ": empty column name";
                    return false;
                }
                if (table.columnIndex(name) >= 0) {
                    error = where + ": column " + name + " appears twice";
                    return false;
                }
                table.columns.push_back(name);
            }
            continue;
        }
        if (fields.size() != table.columns.size()) {
            error = where + ": " + std::to_string(fields.size()) + " values for "
                + std::to_string(table.columns.size()) + " columns";
            return false;
        }
        std::vector<double> row(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!parseDouble(fields[i], row[i])) {
                error = where + ": '" + fields[i] + "' is not a finite number";
                return false;
            }
        }
        if (!table.rows.empty() && row[0] < table.rows.back()[0]) {
            error = where + ": time goes backwards";
            return false;
        }
        table.rows.push_back(row);
    }
    if (table.columns.empty()) {
        error = "no header line";
        return false;
    }
    if (table.rows.empty()) {
        error = "no data rows";
        return false;
    }
    return true;
}

bool readCsvFile(const std::string& path, CsvTable& table, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        error = "reading " + path + " failed";
        return false;
    }
    if (!parseCsv(content.str(), table, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace fmuhost

#include "csv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "options.h"

namespace fmuhost {

std::size_t formatNumberTo(double value, char* text) {
    if (value == 0.0) {
        text[0] = '0';  // also for -0, which only looks like a sign error
        text[1] = '\0';
        return 1;
    }
    const int length = std::snprintf(text, numberTextSize, "%.15g", value);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

std::string formatNumber(double value) {
    char text[numberTextSize];
    const std::size_t length = formatNumberTo(value, text);
    return std::string(text, length);
}

namespace {

// The field in quotes, its own quotes doubled.
std::string quoted(const std::string& field) {
    std::string text = "\"";
    for (char c : field) {
        if (c == '"') {
            text += '"';
        }
        text += c;
    }
    text += '"';
    return text;
}

// A String value's text with every byte printable: a backslash doubled,
// control bytes as \xHH. Unlike a message's text, it reads back to the
// value.
std::string escapedText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\') {
            escaped += "\\\\";
        } else {
            appendShownByte(escaped, c);
        }
    }
    return escaped;
}

}  // namespace

std::string quoteField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    return quoted(field);
}

void appendTextField(std::string& line, const std::string& text) {
    line += quoted(escapedText(text));
}

CsvWriter::~CsvWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

namespace {

// A created file is the target of a link at the path; a create with O_EXCL
// follows no link, so it takes the target's name: link by link, as far as
// the links go (the path itself when it is no link).
std::string linkTarget(const std::string& path) {
    std::string name = path;
    std::vector<char> target(PATH_MAX + 1);
    // The kernel's own bound on the links of one path.
    for (int link = 0; link < 40; ++link) {
        const ssize_t length = readlink(name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            break;
        }
        const std::string to(target.data(), static_cast<std::size_t>(length));
        const std::string::size_type slash = name.rfind('/');
        name = to[0] == '/' || slash == std::string::npos ? to : name.substr(0, slash + 1) + to;
    }
    return name;
}

// A file that another process creates between the open that finds none and
// the create makes the create fail, and the open is tried again.
const int maxOpenAttempts = 8;

}  // namespace

bool CsvWriter::open(const std::string& path, const std::vector<std::string>& columns,
                     std::string& error) {
    // No O_TRUNC: an existing file (its inode, permissions and links kept)
    // is cut only when the first row goes out. Only a file made here with
    // O_EXCL is the run's own, to remove again when no row reaches it.
    std::string created;
    for (int attempt = 0; fd_ < 0 && attempt < maxOpenAttempts; ++attempt) {
        fd_ = ::open(path.c_str(), O_WRONLY);
        if (fd_ >= 0 || errno != ENOENT) {
            break;
        }
        // Through a dangling link the file is its target, and the link stays.
        created = linkTarget(path);
        fd_ = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd_ < 0) {
            created.clear();
            if (errno != EEXIST) {
                break;
            }
        }
    }
    if (fd_ < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    struct stat info;
    const bool known = fstat(fd_, &info) == 0;
    regularFile_ = known && S_ISREG(info.st_mode);
    if (!created.empty() && known) {
        char* real = realpath(created.c_str(), nullptr);
        createdPath_ = real != nullptr ? real : created;
        std::free(real);
        createdDevice_ = info.st_dev;
        createdInode_ = info.st_ino;
    }
    header_.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            header_ += ',';
        }
        header_ += quoteField(columns[i]);
    }
    // Room for the longest row, so that no row allocates; the file's own
    // block size as the unit of writes, as the C library takes it.
    const std::size_t longestRow = columns.size() * (numberTextSize + 1) + 1;
    const std::size_t block =
        known && info.st_blksize > 0 ? static_cast<std::size_t>(info.st_blksize) : BUFSIZ;
    capacity_ = std::max(block, header_.size() + 1);
    pending_.reserve(capacity_ + longestRow);
    // A row takes at least two bytes a column.
    pendingRows_.reserve(capacity_ / (2 * std::max<std::size_t>(columns.size(), 1)) + 2);
    last_.reserve(longestRow);
    pending_ = header_;
    pending_ += '\n';
    return true;
}

bool CsvWriter::flush() {
    if (!started_) {
        started_ = true;
        if (regularFile_ && ftruncate(fd_, 0) != 0) {
            failedErrno_ = errno;
            pending_.clear();
            pendingRows_.clear();
            return false;
        }
    }
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            failedErrno_ = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    for (const PendingRow& row : pendingRows_) {
        if (row.end > done) {
            break;
        }
        ++completeRows_;
        completeTime_ = row.t;
        wholeBytes_ = fileBytes_ + row.end;
    }
    fileBytes_ += done;
    // A torn row (or a header without a row) would pass for a result.
    if (failedErrno_ != 0 && regularFile_ && fileBytes_ != wholeBytes_) {
        if (ftruncate(fd_, static_cast<off_t>(wholeBytes_)) == 0) {
            fileBytes_ = wholeBytes_;
        } else {
            tornLine_ = true;
        }
    }
    pending_.clear();
    pendingRows_.clear();
    return failedErrno_ == 0;
}

bool CsvWriter::writeRow(double t, const std::vector<double>& values, const TextColumns* texts) {
    if (fd_ < 0 || failedErrno_ != 0) {
        return false;
    }
    char text[numberTextSize];
    last_.assign(text, formatNumberTo(t, text));
    std::size_t nextText = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        last_ += ',';
        if (texts != nullptr && nextText < texts->slots.size() && texts->slots[nextText] == i) {
            appendTextField(last_, texts->texts[nextText++]);
        } else {
            last_.append(text, formatNumberTo(values[i], text));
        }
    }
    if (pending_.size() + last_.size() + 1 > capacity_ && !flush()) {
        rowFailed_ = true;
        return false;
    }
    pending_ += last_;
    pending_ += '\n';
    pendingRows_.push_back({pending_.size(), t});
    ++rows_;
    return true;
}

std::string CsvWriter::failure() const {
    if (failedErrno_ == 0) {
        return std::string();
    }
    std::string message = "writing " + path_ + " failed: " + std::strerror(failedErrno_);
    if (completeRows_ > 0) {
        message += "; the rows up to t = " + formatNumber(completeTime_) + " are in it";
        if (tornLine_) {
            message += ", then a torn line";
        }
    } else if (tornLine_ && !removed_) {
        message += "; it ends in a torn line";
    }
    return message;
}

bool CsvWriter::close(std::string& error) {
    if (fd_ < 0) {
        return true;
    }
    // Every run that ends well has a row; a device or a pipe gets the
    // header even without one.
    if (failedErrno_ == 0 && (rows_ > 0 || !regularFile_)) {
        flush();
    }
    if (::close(fd_) != 0 && failedErrno_ == 0) {
        failedErrno_ = errno;
    }
    fd_ = -1;
    // The file made here, unless another has taken its name since.
    struct stat info;
    if (!createdPath_.empty() && completeRows_ == 0 && lstat(createdPath_.c_str(), &info) == 0 &&
        info.st_dev == createdDevice_ && info.st_ino == createdInode_) {
        removed_ = ::unlink(createdPath_.c_str()) == 0;
    }
    if (failedErrno_ != 0) {
        error = failure();
        return false;
    }
    return true;
}

long CsvTable::columnIndex(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == name) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

namespace {

using Rows = std::vector<std::vector<double>>;

// Index of the first row whose time fails the test, by bisection: the rows
// that pass it come first, as the times do not decrease (rows.size() if
// every row passes).
template <class Test>
std::size_t firstRowFailing(const Rows& rows, Test passes) {
    std::size_t lo = 0;
    std::size_t hi = rows.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (passes(rows[mid][0])) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Index of the last row whose time is not after t; the first row when
// every row lies after it.
std::size_t lastRowAtOrBefore(const Rows& rows, double t) {
    const std::size_t after = firstRowFailing(rows, [t](double time) { return time <= t; });
    return after > 0 ? after - 1 : 0;
}

}  // namespace

double CsvTable::heldValueAt(std::size_t column, double t) const {
    if (rows.empty() || column >= columns.size()) {
        return 0.0;
    }
    return rows[lastRowAtOrBefore(rows, t)][column];
}

double CsvTable::valueAt(std::size_t column, double t) const {
    if (rows.empty() || column >= columns.size()) {
        return 0.0;
    }
    if (t < rows.front()[0]) {
        return rows.front()[column];
    }
    const std::size_t lo = lastRowAtOrBefore(rows, t);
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

double CsvTable::heldValueBefore(std::size_t column, double t) const {
    if (rows.empty() || column >= columns.size()) {
        return 0.0;
    }
    const std::size_t after = firstRowFrom(t);
    return rows[after > 0 ? after - 1 : 0][column];
}

double CsvTable::valueBefore(std::size_t column, double t) const {
    // At a jump the first of its rows; elsewhere the limit from the left is
    // the value at t.
    const std::size_t first = firstRowFrom(t);
    if (first < rows.size() && rows[first][0] == t && column < columns.size()) {
        return rows[first][column];
    }
    return valueAt(column, t);
}

std::size_t CsvTable::firstRowFrom(double t) const {
    return firstRowFailing(rows, [t](double time) { return time < t; });
}

namespace {

const char* const blanks = " \t\r";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Hands each field of one line to onField, split at commas outside double
// quotes ("" inside quotes is a quote); unquoted fields lose their blanks at
// both ends. One field buffer that takes only a field's content serves the
// whole line, so a line takes little more memory than itself. False on
// unbalanced quotes or when onField refuses a field.
template <class OnField>
bool forEachField(const std::string& line, std::string& field, OnField onField) {
    const std::size_t n = line.size();
    std::size_t at = 0;
    for (;;) {
        std::size_t begin = at;
        while (begin < n && isBlank(line[begin])) {
            ++begin;
        }
        std::size_t next = n;  // the comma that ends the field, or n
        if (begin < n && line[begin] == '"') {
            field.clear();
            std::size_t i = begin + 1;
            for (;;) {
                if (i >= n) {
                    return false;
                }
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    while (i < n && isBlank(line[i])) {
                        ++i;
                    }
                    // A blank quoted text may be followed by a new quote.
                    if (i < n && line[i] == '"' &&
                        field.find_first_not_of(blanks) == std::string::npos) {
                        field.clear();
                        ++i;
                        continue;
                    }
                    break;
                }
                field += line[i];
                ++i;
            }
            if (i < n && line[i] != ',') {
                return false;
            }
            next = i;
        } else {
            const std::string::size_type comma = line.find(',', begin);
            next = comma == std::string::npos ? n : comma;
            std::size_t end = next;
            while (end > begin && isBlank(line[end - 1])) {
                --end;
            }
            field.assign(line, begin, end - begin);
        }
        if (!onField(field)) {
            return false;
        }
        if (next >= n) {
            return true;
        }
        at = next + 1;
    }
}

// Reads one line without its line end, at most maxCsvLineBytes of it: false
// at the end of the input. tooLong is set for a line that goes on beyond
// the limit; its rest is not read.
bool readLine(std::istream& stream, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = stream.rdbuf();
    bool any = false;
    try {
        for (;;) {
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                stream.setstate(std::ios::eofbit);
                return any;
            }
            any = true;
            if (c == '\n') {
                return true;
            }
            if (line.size() >= maxCsvLineBytes) {
                tooLong = true;
                return true;
            }
            line += static_cast<char>(c);
        }
    } catch (...) {
        // A read error of the file (the stream reports it as bad).
        stream.setstate(std::ios::badbit);
        return false;
    }
}

// Whether a line holds nothing or a comment.
bool skipped(const std::string& line) {
    const std::string::size_type first = line.find_first_not_of(blanks);
    return first == std::string::npos || line[first] == '#';
}

// The column names of the header line. The names taken so far are hashed
// (by their index, so that no name is held twice): a header of a hundred
// thousand columns is checked as fast as it is read.
bool parseHeader(const std::string& line, const std::string& where, std::string& field,
                 CsvTable& table, std::string& error) {
    const std::vector<std::string>& names = table.columns;
    const auto hash = [&names](std::size_t i) { return std::hash<std::string>()(names[i]); };
    const auto same = [&names](std::size_t a, std::size_t b) { return names[a] == names[b]; };
    std::unordered_set<std::size_t, decltype(hash), decltype(same)> taken(0, hash, same);
    bool named = true;
    const bool split = forEachField(line, field, [&](const std::string& name) {
        if (name.empty()) {
            error = where + ": empty column name";
            named = false;
            return false;
        }
        table.columns.push_back(name);
        if (!taken.insert(table.columns.size() - 1).second) {
            table.columns.pop_back();
            error = where + ": column " + shortened(name) + " appears twice";
            named = false;
        }
        return named;
    });
    if (!split && named) {
        error = where + ": unbalanced quotes";
    }
    return split;
}

bool parseStream(std::istream& stream, CsvTable& table, std::string& error) {
    table = CsvTable();
    std::string line;
    std::string field;
    std::size_t lineNumber = 0;
    bool tooLong = false;
    while (readLine(stream, line, tooLong)) {
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber);
        if (tooLong) {
            error = where + ": longer than " + std::to_string(maxCsvLineBytes) +
                    " bytes, the limit of an input line";
            return false;
        }
        if (skipped(line)) {
            continue;
        }
        if (table.columns.empty()) {
            if (!parseHeader(line, where, field, table, error)) {
                return false;
            }
            continue;
        }
        std::vector<double> row;
        row.reserve(table.columns.size());
        std::size_t count = 0;
        bool numbers = true;
        const bool split = forEachField(line, field, [&](const std::string& text) {
            // Values beyond the columns are only counted, for the message.
            if (++count > table.columns.size()) {
                return true;
            }
            double value = 0.0;
            const NumberText read = readDouble(text, value);
            if (read != NumberText::Finite) {
                error =
                    where + ": '" + shortened(text) + "'" +
                    (read == NumberText::OutOfRange ? outOfRangeWords : " is not a finite number");
                numbers = false;
                return false;
            }
            row.push_back(value);
            return true;
        });
        if (!split) {
            if (numbers) {
                error = where + ": unbalanced quotes";
            }
            return false;
        }
        if (count != table.columns.size()) {
            error = where + ": " + std::to_string(count) + " values for " +
                    std::to_string(table.columns.size()) + " columns";
            return false;
        }
        if (!table.rows.empty() && row[0] < table.rows.back()[0]) {
            error = where + ": time goes backwards";
            return false;
        }
        table.rows.push_back(std::move(row));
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

}  // namespace

bool parseCsv(const std::string& text, CsvTable& table, std::string& error) {
    std::istringstream stream(text);
    return parseStream(stream, table, error);
}

bool readCsvFile(const std::string& path, CsvTable& table, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Line by line: the file is never held whole. A read failure outranks
    // what the parser made of the lines before it.
    const bool parsed = parseStream(file, table, error);
    if (file.bad()) {
        error = "reading " + path + " failed";
        return false;
    }
    if (!parsed) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace fmuhost

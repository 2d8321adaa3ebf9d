// Result CSV writer and input CSV reader.
#ifndef FMUHOST_CSV_H
#define FMUHOST_CSV_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

#include "shown_text.h"

namespace fmuhost {

// Shortest text of at most 15 significant digits: exact for the values a
// reader checks by eye, and no noise from the time grid's rounding.
std::string formatNumber(double value);
// The same text into text (at least numberTextSize bytes), without
// allocating; returns its length.
const std::size_t numberTextSize = 32;
std::size_t formatNumberTo(double value, char* text);

// Quotes a header name when it holds a comma, a quote or a line break.
std::string quoteField(const std::string& field);

// The String columns of a row: their places among the row's values (rising)
// and their texts.
struct TextColumns {
    std::vector<std::size_t> slots;
    std::vector<std::string> texts;
};
// A String value as one field, always quoted (a text is never taken for a
// number), quotes doubled; a backslash as \\, line breaks and other control
// bytes as \xHH, so that every row stays one line and each field reads back
// to its one text.
void appendTextField(std::string& line, const std::string& text);

// Rows go to the file in whole rows, so that after a failed write the
// rows wholly in the file are known. A regular file keeps what it held
// until the first row goes out, and a failed write cuts it back to its
// last whole row: a run that fails before its first row leaves the file
// as it was, one that fails later leaves the rows written up to then.
class CsvWriter {
public:
    CsvWriter() = default;
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;
    ~CsvWriter();

    // Opens the path for writing (through a link, its target) without
    // cutting what it holds; a missing file is created, and only a file
    // created here is taken for the run's own.
    bool open(const std::string& path, const std::vector<std::string>& columns, std::string& error);
    // One row: the time, then the values, the texts in their places. False
    // once a write has failed; nothing more is written then.
    bool writeRow(double t, const std::vector<double>& values, const TextColumns* texts = nullptr);
    // Writes what is pending. Without a row a regular file is left as it
    // was: one that existed keeps its content, one that open created goes.
    bool close(std::string& error);

    const std::string& headerLine() const { return header_; }
    const std::string& lastLine() const { return last_; }
    std::size_t rows() const { return rows_; }
    // The rows wholly in the file and the time of the last of them (after
    // close, or once a write has failed).
    std::size_t completeRows() const { return completeRows_; }
    double completeTime() const { return completeTime_; }
    // "writing <path> failed: <reason>", with "; the rows up to t = <time>
    // are in it" when it holds any (and ", then a torn line" when it could
    // not be cut back to them), once a write has failed; else empty.
    std::string failure() const;
    // Whether a row could not be written: the run ended there, with
    // failure() as its message.
    bool rowFailed() const { return rowFailed_; }

private:
    bool flush();

    int fd_ = -1;
    std::string path_;
    std::string header_;
    std::string last_;
    std::size_t rows_ = 0;
    std::size_t completeRows_ = 0;
    double completeTime_ = 0.0;
    // Only a regular file is cut or removed, never a device or a pipe.
    bool regularFile_ = false;
    // The file open created (the real path, not a link to it), to remove
    // again when no row reaches it; empty when the file existed.
    std::string createdPath_;
    // Whether the first flush has cut the file's old content.
    bool started_ = false;
    // Bytes written to the file, and how many of them end a whole row.
    std::uint64_t fileBytes_ = 0;
    std::uint64_t wholeBytes_ = 0;
    // Bytes not yet written (the header and whole rows), flushed before
    // they would grow past capacity_.
    std::string pending_;
    std::size_t capacity_ = 0;
    // Where each pending row ends in pending_, and its time.
    struct PendingRow {
        std::size_t end;
        double t;
    };
    std::vector<PendingRow> pendingRows_;
    // The reason of the failed write, 0 while none failed.
    int failedErrno_ = 0;
    bool rowFailed_ = false;
    // Whether the file ends in a torn line: the cut back to its whole rows
    // failed.
    bool tornLine_ = false;
    // The created file's identity, so that close removes that file only,
    // and whether it did.
    dev_t createdDevice_ = 0;
    ino_t createdInode_ = 0;
    bool removed_ = false;
};

// A table of numbers whose first column is time, not decreasing.
struct CsvTable {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;

    // Column index by name, or -1.
    long columnIndex(const std::string& name) const;
    // Linear between the rows around t; the first and last rows are held
    // outside. Where two rows share a time (a jump), the later one counts
    // from that time on.
    double valueAt(std::size_t column, double t) const;
    // The value of the last row at or before t (the first row before it).
    double heldValueAt(std::size_t column, double t) const;
    // The same from the left: the values just before t, as if the rows at t
    // (a jump there) were not yet reached; the first row's at or before it.
    double valueBefore(std::size_t column, double t) const;
    double heldValueBefore(std::size_t column, double t) const;
    // Index of the first row whose time is t or later (rows.size() if none).
    std::size_t firstRowFrom(double t) const;
};

// Input lines longer than this are refused: no real input has them, and a
// line is held whole while it is split.
const std::size_t maxCsvLineBytes = 1024 * 1024;

bool parseCsv(const std::string& text, CsvTable& table, std::string& error);
bool readCsvFile(const std::string& path, CsvTable& table, std::string& error);

}  // namespace fmuhost

#endif

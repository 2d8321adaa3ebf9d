// Matrix files (MAT-file version 4, little-endian, or text) and trajectories.
#include "fmi2MatrixFile.h"

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes named matrices to a file or to stdout, in binary or text form, and builds trajectories
// out of such matrices. A file is opened with a class record, takes whole matrices through
// putMatrix, and may hold one matrix open that grows row by row between amatPutRinit and
// amatPutRend. The low-level writers return 0 or an errno value; the public functions turn that
// into a nonzero result and leave the explanation in this one shared buffer, which the next
// failure overwrites. The trajectory functions at the end fix the order of the matrices in the
// file.
char amatErrorMessage[amatErrorMessageSize] = "No message.";

// Written in front of dataInfo in text files only; the binary path ignores comments. Every line
// after the first break starts with '#', and the last one has no line end because textDeclaration
// adds it.
static const char dataInfoComment[] =
    "\n# Matrix with 4 columns defining the data of the signals:\n#\n"
    "# dataInfo(i,1)=    j: name i data is stored in matrix \"data_j\".\n"
    "#                      (1,1)=0, means that name(1) is used as abscissa\n"
    "#                      for ALL data matrices!\n#\n"
    "# dataInfo(i,2)=    k: name i data is stored in column abs(k) of matrix\n"
    "#                      data_j with sign(k) used as sign.\n#\n"
    "# dataInfo(i,3)=    0: Linear interpolation of the column data\n"
    "#              = 1..4: Piecewise convex hermite spline interpolation\n"
    "#                      of the column data. Curve is differentiable upto\n"
    "#                      order 1..4. The spline is defined by a polygon.\n"
    "#                      It touches the polygon in the middle of every segment\n"
    "#                      and at the beginning and final point. Between such\n"
    "#                      points the spline is convex. The polygon is also the\n"
    "#                      convex envelope of the spline.\n#\n"
    "# dataInfo(i,4)=   -1: name i is not defined outside of the defined time range\n"
    "#              =    0: Keep first/last value outside of time range\n"
    "#              =    1: Linear interpolation through first/last two points outside\n"
    "#                      of time range.\n#";

// --- "C"-locale formatting and the message buffer ---------------------------

static locale_t cLocale(void) {
    // Created on first use and kept for the life of the process. If newlocale fails, the value
    // stays zero and the next call tries again.
    static locale_t locale = (locale_t)0;
    if (locale == (locale_t)0) locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

static int vformatC(char* target, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
static int vformatC(char* target, size_t size, const char* format, va_list args) {
    locale_t c = cLocale();
    // Numbers must come out with a decimal point even when the host runs in a locale that writes
    // 1,5 for 1.5. uselocale changes the calling thread only, and the previous locale is put back
    // right after formatting. If no "C" locale could be made, the current one is used.
    locale_t previous = c != (locale_t)0 ? uselocale(c) : (locale_t)0;
    int n = vsnprintf(target, size, format, args);
    if (previous != (locale_t)0) uselocale(previous);
    return n;
}

static int formatC(char* target, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
static int formatC(char* target, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vformatC(target, size, format, args);
    va_end(args);
    return n;
}

static int failWith(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stores the message, cut to the buffer size, and returns 1 in every case, so that a caller can
// report and leave with a single return statement.
static int failWith(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vformatC(amatErrorMessage, sizeof amatErrorMessage, format, args);
    va_end(args);
    return 1;
}

static const char* textOf(const char* text) { return text != NULL ? text : ""; }

// The copy belongs to the caller, who frees it; NULL means that memory ran out. The text itself
// must not be NULL, which is why optional texts go through textOf or a check first.
static char* copyText(const char* text) {
    size_t n = strlen(text);
    char* copy = (char*)malloc(n + 1);
    if (copy != NULL) memcpy(copy, text, n + 1);
    return copy;
}

// --- Low-level writes: 0 success, else errno ---------------------------------

static int writeText(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
static int writeText(FILE* stream, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = vformatC(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so anything above 511 characters
    // is refused here before a byte is written. Texts of unknown length, such as comments and
    // matrix rows, therefore go through writeRaw instead.
    if (n < 0 || (size_t)n >= sizeof buffer) return EINVAL;
    if (fwrite(buffer, 1, (size_t)n, stream) != (size_t)n) return errno != 0 ? errno : EIO;
    return 0;
}

static int writeRaw(FILE* stream, const void* data, size_t n) {
    if (n == 0) return 0;
    // Cleared first, so that a short write which sets no errno is reported as EIO and not as some
    // earlier, unrelated error.
    errno = 0;
    if (fwrite(data, 1, n, stream) != n) return errno != 0 ? errno : EIO;
    return 0;
}

static int writeInt32(FILE* stream, int32_t value) {
    // The bytes are taken out by shifting, lowest first, so the file is little-endian whatever the
    // byte order of the machine. The value 51 is stored as 33 00 00 00 in hexadecimal. The
    // unsigned type keeps the shifts well defined for negative values.
    uint32_t v = (uint32_t)value;
    unsigned char bytes[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                              (unsigned char)(v >> 24)};
    return writeRaw(stream, bytes, 4);
}

static int writeFloat(FILE* stream, float value) {
    uint32_t v;
    // Copies the bit pattern rather than converting the number; memcpy avoids the aliasing trouble
    // of a pointer cast.
    memcpy(&v, &value, 4);
    return writeInt32(stream, (int32_t)v);
}

static int writeDouble(FILE* stream, double value) {
    uint64_t v;
    memcpy(&v, &value, 8);
    // Low half first, then the high half, which together with the byte order of writeInt32 gives a
    // little-endian 8-byte value.
    int e = writeInt32(stream, (int32_t)(uint32_t)v);
    return e != 0 ? e : writeInt32(stream, (int32_t)(uint32_t)(v >> 32));
}

static int writeHeader(MatrixFile* file) {
    // Five integers, 20 bytes in all. The size never changes, which lets rewriteRowHeader write
    // the header again over the old one.
    for (int k = 0; k < 5; k++) {
        int e = writeInt32(file->stream, file->header[k]);
        if (e != 0) return e;
    }
    return 0;
}

// --- Opening and closing ------------------------------------------------------

// The result file is named after the instance: a symbolic link of that
// name must not redirect the output to another file, a hard link must not
// overwrite the file it shares, and a FIFO or device must not block the
// caller. So the name is opened without following links, without blocking
// and without truncating, and only a regular file with one link is
// truncated and written (EINVAL for any other kind, EMLINK for a linked
// file).
static FILE* openForWriting(const char* path, int binary) {
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return NULL;
    struct stat status;
    int refused = 0;
    // The checks ask the open descriptor and not the path, so they concern the very file that will
    // be written. Truncation comes last: a file that is refused keeps its contents.
    if (fstat(fd, &status) != 0)
        refused = errno;
    else if (!S_ISREG(status.st_mode))
        refused = EINVAL;
    else if (status.st_nlink != 1)
        refused = EMLINK;
    else if (ftruncate(fd, 0) != 0)
        refused = errno;
    else {
        // Non-blocking mode was only wanted for the open itself; the stream must write in the
        // normal blocking way.
        int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) refused = errno;
    }
    // fdopen in "w" mode does not truncate, so emptying the file is left to the ftruncate above.
    // From here on the stream owns the descriptor.
    FILE* stream = refused == 0 ? fdopen(fd, binary ? "wb" : "w") : NULL;
    if (stream == NULL) {
        // close may change errno, but the caller builds its message from it, so the cause is saved
        // and put back.
        int saved = refused != 0 ? refused : errno;
        close(fd);
        errno = saved;
    }
    return stream;
}

static void releaseFileTexts(MatrixFile* file) {
    free(file->fileName);
    file->fileName = NULL;
    free(file->rowName);
    file->rowName = NULL;
}

// Closes a stream that amatPutOpen opened, and only flushes stdout, which belongs to the process.
// Clearing the stream and the texts makes a second call do nothing and return 0, which the
// trajectory functions rely on, as they may close a file before their caller does.
int amatClose(MatrixFile* file) {
    if (file == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    if (file->stream != NULL) {
        if (file->ownsStream)
            fclose(file->stream);
        else
            fflush(file->stream);
        file->stream = NULL;
        file->ownsStream = 0;
        releaseFileTexts(file);
    }
    return 0;
}

// Only for character matrices, whose data is an array of nrow text pointers. A NULL array or a
// NULL row counts as an empty text, so the result can be 0.
static int longestText(const MatrixRecord* matrix) {
    size_t width = 0;
    const char* const* rows = (const char* const*)matrix->data;
    for (int32_t i = 0; i < matrix->nrow; i++) {
        size_t n = rows != NULL && rows[i] != NULL ? strlen(rows[i]) : 0;
        if (n > width) width = n;
    }
    return (int)width;
}

static int putMatrix(MatrixFile* file, const MatrixRecord* matrix, const char* comment,
                     const char* const* rowComments, int32_t indent);

// Opens the file and writes what precedes the first matrix. A NULL or empty path selects stdout.
// On success the caller has to end with amatClose; on failure the stream is already closed and the
// texts are released.
int amatPutOpen(const char* path, int32_t format, int32_t bstruct, const char* matrixClass,
                const char* version, const char* description, MatrixFile* file) {
    if (file == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    // Overwrites the record without releasing anything, so a file that is still open must not be
    // passed in.
    memset(file, 0, sizeof *file);
    file->format = format;
    const char* shownPath = textOf(path);
    if (path != NULL && path[0] != '\0') {
        file->stream = openForWriting(path, format == matrixBinary);
        if (file->stream == NULL)
            return failWith("Error opening file \"%.400s\": %.400s\n", path, strerror(errno));
        file->ownsStream = 1;
        file->fileName = copyText(path);
        if (file->fileName == NULL) {
            // Closed by hand, as the message below needs no file record, and the record must not
            // keep a stream that is gone.
            fclose(file->stream);
            file->stream = NULL;
            file->ownsStream = 0;
            return failWith(
                "Not possible to allocate enough storage in order to open\nfile "
                "\"%.400s\" for writing of matrices:\n%.400s\n",
                path, strerror(ENOMEM));
        }
    } else {
        file->stream = stdout;
    }
    int e = 0;
    // The first line of a text file, ahead of any matrix.
    if (format == matrixText) e = writeText(file->stream, "#1\n");
    if (e == 0 && matrixClass != NULL && matrixClass[0] != '\0') {
        const char* rows[4] = {matrixClass, version != NULL ? version : " ",
                               description != NULL ? description : " ",
                               bstruct == binTrans ? "binTrans" : "binNormal"};
        MatrixRecord aclass;
        // The text form takes three rows and leaves out the fourth, which names the orientation.
        // Literals are fine as name and rows here, because the record lives on the stack and is
        // never passed to amatMatrixFree.
        setMatrixRecord((char*)"Aclass", format == matrixBinary ? 4 : 3, 0, charMatrix, (void*)rows,
                        &aclass);
        if (putMatrix(file, &aclass, NULL, NULL, 0) != 0) e = errno != 0 ? errno : EIO;
    }
    if (e != 0) {
        failWith(
            "Error writing class description of class \"%.400s\" to\nfile "
            "\"%.400s\":\n%.400s\n",
            textOf(matrixClass), shownPath, strerror(e));
        // With a file record that is not NULL, amatClose leaves the message buffer alone, so the
        // reason stored just before survives.
        amatClose(file);
        return 1;
    }
    // Set only after the class record, which is therefore written with the zero left by memset,
    // whatever orientation the caller asked for. All later matrices follow this value.
    file->bstruct = bstruct;
    return 0;
}

// --- Binary writers -------------------------------------------------------------

static int binaryHeader(MatrixFile* file, int32_t type, int32_t mrows, int32_t ncols,
                        const char* name) {
    // The length counts the terminating zero, and the zero is written with the name: "data_1"
    // gives 7.
    size_t namlen = strlen(name) + 1;
    // Kept in the file record and not in a local, because a row-wise matrix raises header[2] with
    // each row and writes the header again.
    file->header[0] = type;
    file->header[1] = mrows;
    file->header[2] = ncols;
    file->header[3] = 0;
    file->header[4] = (int32_t)namlen;
    int e = writeHeader(file);
    return e != 0 ? e : writeRaw(file->stream, name, namlen);
}

static int binaryChar(MatrixFile* file, const MatrixRecord* matrix) {
    // The stored width comes from the longest text; matrix->ncol is not used. Rows "ab" and "c"
    // give a width of 2.
    int32_t width = longestText(matrix);
    int32_t nrow = matrix->nrow;
    const char* const* rows = (const char* const*)matrix->data;
    int transposed = file->bstruct == binTrans;
    int e =
        binaryHeader(file, 51, transposed ? width : nrow, transposed ? nrow : width, matrix->name);
    if (e != 0) return e;
    // Transposed, each text is stored in one piece and padded with blanks: "ab" and "c" become
    // 'a', 'b', 'c', blank.
    if (transposed) {
        for (int32_t i = 0; i < nrow && e == 0; i++) {
            const char* text = rows != NULL && rows[i] != NULL ? rows[i] : "";
            int32_t length = (int32_t)strlen(text);
            for (int32_t k = 0; k < width && e == 0; k++) {
                char c = k < length ? text[k] : ' ';
                e = writeRaw(file->stream, &c, 1);
            }
        }
        return e;
    }
    for (int32_t k = 0; k < width && e == 0; k++) {
        for (int32_t i = 0; i < nrow && e == 0; i++) {
            const char* text = rows != NULL && rows[i] != NULL ? rows[i] : "";
            int32_t length = (int32_t)strlen(text);
            // In the normal orientation the first characters of all rows come first, then the
            // second ones. A shorter text gets a zero right behind its end and blanks after that:
            // "ab" and "c" become 'a', 'c', 'b', zero.
            char c = k < length ? text[k] : (k == length ? '\0' : ' ');
            e = writeRaw(file->stream, &c, 1);
        }
    }
    return e;
}

// Element (i, j) of a numeric matrix as a double, and whether it is stored
// in 8 bytes.
static double elementAt(const MatrixRecord* matrix, int32_t i, int32_t j) {
    // The flat types are stored column after column: with 3 rows, element (1, 2) is at 2 * 3 + 1 =
    // 7. The row types hold a pointer per row instead and do not use k. A double carries int32 and
    // float values exactly, so one return type serves all.
    size_t k = (size_t)j * (size_t)matrix->nrow + (size_t)i;
    switch (matrix->type) {
        case integerMatrix: return ((const int32_t*)matrix->data)[k];
        case realMatrix: return ((const float*)matrix->data)[k];
        case doubleMatrix: return ((const double*)matrix->data)[k];
        case realRowMatrix: return ((const float* const*)matrix->data)[i][j];
        default: return ((const double* const*)matrix->data)[i][j];
    }
}

static int binaryNumeric(MatrixFile* file, const MatrixRecord* matrix) {
    // The row types differ only in memory; in the file they take the same code as their flat
    // counterparts.
    int32_t type = matrix->type == integerMatrix                                 ? 20
                   : matrix->type == realMatrix || matrix->type == realRowMatrix ? 10
                                                                                 : 0;
    int transposed = file->bstruct == binTrans;
    int32_t nrow = matrix->nrow, ncol = matrix->ncol;
    int e =
        binaryHeader(file, type, transposed ? ncol : nrow, transposed ? nrow : ncol, matrix->name);
    // Stored column after column of the stored orientation.
    int32_t outer = transposed ? nrow : ncol, inner = transposed ? ncol : nrow;
    for (int32_t a = 0; a < outer && e == 0; a++) {
        for (int32_t b = 0; b < inner && e == 0; b++) {
            int32_t i = transposed ? a : b, j = transposed ? b : a;
            double v = elementAt(matrix, i, j);
            if (type == 20)
                e = writeInt32(file->stream, (int32_t)v);
            else if (type == 10)
                e = writeFloat(file->stream, (float)v);
            else
                e = writeDouble(file->stream, v);
        }
    }
    return e;
}

// --- Text writers -----------------------------------------------------------------

static int rowEnd(MatrixFile* file, const char* const* rowComments, int32_t indent, int32_t i) {
    int e = 0;
    if (rowComments != NULL && indent > 0) {
        for (int32_t k = 1; k < indent && e == 0; k++) e = writeRaw(file->stream, " ", 1);
        if (e == 0) e = writeRaw(file->stream, "# ", 2);
        const char* comment = textOf(rowComments[i]);
        if (e == 0) e = writeRaw(file->stream, comment, strlen(comment));
    }
    return e != 0 ? e : writeRaw(file->stream, "\n", 1);
}

static int digitsOf(double magnitude) {
    int digits = 1;
    // Counts the digits before the decimal point: 1234 is divided three times and gives 4, and 0
    // gives 1. The limit of 40 ends the loop for infinity, which division never makes smaller.
    while (magnitude >= 10.0 && digits < 40) {
        magnitude /= 10.0;
        digits++;
    }
    return digits;
}

static int textInteger(MatrixFile* file, const MatrixRecord* matrix, const char* const* rowComments,
                       int32_t indent) {
    double largest = 0;
    int negative = 0;
    for (int32_t i = 0; i < matrix->nrow; i++)
        for (int32_t j = 0; j < matrix->ncol; j++) {
            double v = elementAt(matrix, i, j);
            if (v < 0) negative = 1;
            if (fabs(v) > largest) largest = fabs(v);
        }
    // One width for the whole matrix, with a place for the sign if any value is negative: the
    // values -5 and 120 give 3 + 1 = 4.
    int width = digitsOf(largest) + negative;
    int e = 0;
    for (int32_t i = 0; i < matrix->nrow && e == 0; i++) {
        for (int32_t j = 0; j < matrix->ncol && e == 0; j++) {
            // Breaks the line before every eighth value; the continuation is indented by four
            // blanks.
            if (j > 0 && j % 7 == 0) e = writeText(file->stream, "\n    ");
            if (e == 0) e = writeText(file->stream, " %*ld", width, (long)elementAt(matrix, i, j));
        }
        if (e == 0) e = rowEnd(file, rowComments, indent, i);
    }
    return e;
}

static int textFloatValue(FILE* stream, double v) {
    // The largest finite float. Infinities and larger doubles are brought back to it, so that the
    // text does not contain "INF", while NaN passes both comparisons unchanged.
    const double limit = 3.4028234663852886e38;
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    // Whole numbers up to 100000 are written without an exponent. Both forms take 15 characters,
    // so the columns stay aligned: 1 + 7 + 7 blanks here, 1 + 14 below.
    if (fabs(v) <= 100000.0 && v == floor(v)) return writeText(stream, " %7ld       ", (long)v);
    return writeText(stream, " %14.7E", v);
}

static int textReal(MatrixFile* file, const MatrixRecord* matrix, const char* const* rowComments,
                    int32_t indent) {
    int e = 0;
    for (int32_t i = 0; i < matrix->nrow && e == 0; i++) {
        for (int32_t j = 0; j < matrix->ncol && e == 0; j++) {
            if (j > 0 && j % 5 == 0) e = writeText(file->stream, "\n    ");
            if (e == 0) e = textFloatValue(file->stream, elementAt(matrix, i, j));
        }
        if (e == 0) e = rowEnd(file, rowComments, indent, i);
    }
    return e;
}

// Same purpose as the limit for floats, with the largest finite double: infinities become finite
// numbers and NaN is returned as it is.
static double clampDouble(double v) {
    const double limit = 1.7976931348623157e308;
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

static int textDouble(MatrixFile* file, const MatrixRecord* matrix, const char* const* rowComments,
                      int32_t indent, int* noMemory) {
    // Per column: the integer width, or 0 for the exponent form.
    int32_t ncol = matrix->ncol;
    // One element more than needed, because malloc(0) may return NULL and a matrix without columns
    // would then look like a lack of memory.
    int* widths = (int*)malloc(((size_t)ncol + 1) * sizeof(int));
    if (widths == NULL) {
        *noMemory = 1;
        return ENOMEM;
    }
    for (int32_t j = 0; j < ncol; j++) {
        int digits = 1, integral = 1;
        for (int32_t i = 0; i < matrix->nrow && integral; i++) {
            double v = clampDouble(elementAt(matrix, i, j));
            // One fraction, one NaN or one magnitude of 1e7 or more switches the whole column to
            // the exponent form, and the scan of that column stops.
            if (v != floor(v) || fabs(v) >= 1e7)
                integral = 0;
            else if (digitsOf(fabs(v)) > digits)
                digits = digitsOf(fabs(v));
        }
        // The extra place is for a sign and is there even without negative values: a column with 3
        // and -120 has 3 digits and a width of 4. A column without rows counts as integral.
        widths[j] = integral ? digits + 1 : 0;
    }
    int e = 0;
    for (int32_t i = 0; i < matrix->nrow && e == 0; i++) {
        int counted = 0;
        for (int32_t j = 0; j < ncol && e == 0; j++) {
            double v = clampDouble(elementAt(matrix, i, j));
            if (widths[j] > 0) {
                e = writeText(file->stream, " %*ld", widths[j], (long)v);
                counted += widths[j] + 1;
            } else {
                // A column in exponent form may still hold whole numbers; they are padded to the
                // same 24 characters as the exponent form, which the count below relies on.
                if (fabs(v) <= 100000.0 && v == floor(v))
                    e = writeText(file->stream, " %7ld                ", (long)v);
                else
                    e = writeText(file->stream, " %23.16E", v);
                counted += 24;
            }
            // Starts a new line once more than 70 characters are used: three exponent columns take
            // 72, so the break follows the third. After the last column there is none, since
            // rowEnd ends that line.
            if (e == 0 && counted > 70 && j + 1 < ncol) {
                e = writeText(file->stream, "\n");
                counted = 0;
            }
        }
        if (e == 0) e = rowEnd(file, rowComments, indent, i);
    }
    free(widths);
    return e;
}

static int textChar(MatrixFile* file, const MatrixRecord* matrix, const char* const* rowComments,
                    int32_t indent) {
    const char* const* rows = (const char* const*)matrix->data;
    for (int32_t i = 0; i < matrix->nrow; i++) {
        const char* text = rows != NULL && rows[i] != NULL ? rows[i] : "";
        // Written raw, without padding and without the length limit of writeText; a NULL row
        // becomes an empty line.
        int e = writeRaw(file->stream, text, strlen(text));
        if (e == 0) e = rowEnd(file, rowComments, indent, i);
        if (e != 0) return e;
    }
    return 0;
}

static int textDeclaration(MatrixFile* file, const MatrixRecord* matrix, const char* comment) {
    int e = 0;
    if (comment != NULL) {
        // Not through writeText, whose buffer is smaller than dataInfoComment.
        e = writeRaw(file->stream, comment, strlen(comment));
        if (e == 0) e = writeText(file->stream, "\n");
        if (e != 0) return e;
    }
    long columns = matrix->ncol;
    switch (matrix->type) {
        case integerMatrix:
            return writeText(file->stream, "int %s(%ld,%ld)\n", matrix->name, (long)matrix->nrow,
                             columns);
        case realMatrix:
        case realRowMatrix:
            return writeText(file->stream, "float %s(%ld,%ld)\n", matrix->name, (long)matrix->nrow,
                             columns);
        case doubleMatrix:
        case doubleRowMatrix:
            return writeText(file->stream, "double %s(%ld,%ld)\n", matrix->name, (long)matrix->nrow,
                             columns);
        default:
            // Character records are usually set up with ncol = 0, and the width is then taken from
            // the texts. A nonzero ncol is declared as it stands, provided there are rows.
            if (matrix->ncol == 0 || matrix->nrow == 0) columns = longestText(matrix);
            return writeText(file->stream, "char %s(%ld,%ld)\n", matrix->name, (long)matrix->nrow,
                             columns);
    }
}

// Writes one matrix; 0, or 1 with errno set to the cause. Messages are the
// caller's.
static int putMatrix(MatrixFile* file, const MatrixRecord* matrix, const char* comment,
                     const char* const* rowComments, int32_t indent) {
    int e = 0, noMemory = 0;
    // The binary form has no place for comments, so comment, rowComments and indent matter only in
    // the other branch.
    if (file->format == matrixBinary) {
        e = matrix->type == charMatrix ? binaryChar(file, matrix) : binaryNumeric(file, matrix);
    } else {
        e = textDeclaration(file, matrix, comment);
        if (e == 0) {
            switch (matrix->type) {
                case integerMatrix: e = textInteger(file, matrix, rowComments, indent); break;
                case realMatrix:
                case realRowMatrix: e = textReal(file, matrix, rowComments, indent); break;
                case doubleMatrix:
                case doubleRowMatrix:
                    e = textDouble(file, matrix, rowComments, indent, &noMemory);
                    break;
                default: e = textChar(file, matrix, rowComments, indent); break;
            }
        }
        // An empty line separates text matrices from each other.
        if (e == 0) e = writeText(file->stream, "\n");
    }
    (void)noMemory;
    // Set on success as well, to 0. Callers must read errno before another library call can change
    // it.
    errno = e;
    return e != 0;
}

// Checks the record, writes it and words the failure. Returns amatMissingRecord for a missing
// pointer, including the stream of a file already closed, and 1 for any other failure.
int amatPutCommented(MatrixFile* file, const MatrixRecord* matrix, const char* comment,
                     const char* const* rowComments, int32_t indent) {
    if (file == NULL || matrix == NULL || matrix->name == NULL || file->stream == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    const char* fileName = textOf(file->fileName);
    if (matrix->type == voidMatrix)
        return failWith(
            "Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\n"
            "The datatype of the matrix is not specified (matrix.type = "
            "voidMatrix).\n",
            matrix->name, (long)matrix->nrow, (long)matrix->ncol, fileName);
    // Depends on the order of the type constants: all types that can be written must lie between
    // integerMatrix and doubleRowMatrix, because putMatrix sends unknown values to its default
    // branches.
    if (matrix->type < integerMatrix || matrix->type > doubleRowMatrix)
        return failWith(
            "Error should never occur when writing matrix \"%.400s(%ld,%ld)\" to\n"
            "file \"%.400s\" (matrix.type = %ld)\n",
            matrix->name, (long)matrix->nrow, (long)matrix->ncol, fileName, (long)matrix->type);
    if (putMatrix(file, matrix, comment, rowComments, indent) != 0) {
        // Evaluated before failWith is entered, so errno is still the one putMatrix left. Memory
        // is requested only by textDouble, hence the narrow condition for the special wording.
        const char* cause =
            errno == ENOMEM && file->format == matrixText &&
                    (matrix->type == doubleMatrix || matrix->type == doubleRowMatrix)
                ? "not enough memory\n"
                : strerror(errno);
        return failWith(
            "Error when writing matrix \"%.400s(%ld,%ld)\" to file \"%.400s\":\n"
            "%.400s\n",
            matrix->name, (long)matrix->nrow, (long)matrix->ncol, fileName, cause);
    }
    return 0;
}

int amatPut(MatrixFile* file, const MatrixRecord* matrix) {
    return amatPutCommented(file, matrix, NULL, NULL, 0);
}

// --- Row-wise writing -----------------------------------------------------------

static int wrongFormat(MatrixFile* file, const char* name) {
    return failWith(
        "Error should never occur when writing matrix \"%.400s\" to\nfile "
        "\"%.400s\" (file.format = %ld)\n",
        textOf(name), textOf(file->fileName), (long)file->format);
}

// Writes the current header (binary) or dimensions (text) at rowHeaderPos
// and returns to where the stream stood.
static int rewriteRowHeader(MatrixFile* file) {
    errno = 0;
    off_t here = ftello(file->stream);
    if (here < 0 || fseeko(file->stream, file->rowHeaderPos, SEEK_SET) != 0)
        return errno != 0 ? errno : EIO;
    int e = file->format == matrixBinary ? writeHeader(file)
                                         : writeText(file->stream, "(%ld,%ld) ",
                                                     (long)file->rowCount, (long)file->rowColumns);
    // Goes back even if the write failed, so that the stream does not stay in the middle of the
    // file; the first error is the one returned.
    if (fseeko(file->stream, here, SEEK_SET) != 0 && e == 0) e = errno != 0 ? errno : EIO;
    return e;
}

// Starts a matrix whose number of rows is not yet known. The header is written with zero rows, its
// position is remembered, and amatPutRrow updates it from there. Only one such matrix can be open
// in a file, as its state is kept in the file record.
int amatPutRinit(MatrixFile* file, const char* name, int32_t columns, int32_t type) {
    if (file == NULL || name == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    // The header is written again after each row, which requires seeking; stdout is therefore
    // refused, as is a closed file.
    if (file->stream == NULL || !file->ownsStream)
        return failWith("Not possible to use functions amatPutRxxx, in order to write\n");
    // Rows arrive one at a time, so only the element size matters and the row types count as their
    // flat counterparts.
    if (type == realRowMatrix) type = realMatrix;
    if (type == doubleRowMatrix) type = doubleMatrix;
    if (type != realMatrix && type != doubleMatrix)
        return failWith(
            "Wrong argument \"type\" (= %ld) in function amatPutRinit,\nwhen "
            "initializing writing of matrix \"%.400s\" to file \"%.400s\".\n"
            "(type = realMatrix or doubleMatrix required).\n",
            (long)type, name, textOf(file->fileName));
    if (file->format != matrixBinary && file->format != matrixText) return wrongFormat(file, name);
    // Only in the transposed orientation are the values of a row adjacent in the file. In the
    // other one, a new row would have to be inserted into every column.
    if (file->bstruct != binTrans)
        return failWith(
            "In order to write matrix \"%.400s\" row-wise to file \"%.400s\",\nthe "
            "file has to be opened with \"bstruct = binTrans\" and not\nwith "
            "\"bstruct = binNormal\" (function amatPutOpen).\n",
            name, textOf(file->fileName));
    // A name left from an earlier matrix is released here; freeing NULL does nothing.
    free(file->rowName);
    file->rowName = copyText(name);
    if (file->rowName == NULL)
        return failWith(
            "Not possible to allocate enough storage in order to open\nfile "
            "\"%.400s\" for writing of matrix \"%.400s\":\n%.400s\n",
            textOf(file->fileName), name, strerror(ENOMEM));
    file->rowType = type;
    file->rowColumns = columns;
    file->rowCount = 0;
    file->rowError = 0;
    int e;
    errno = 0;
    if (file->format == matrixBinary) {
        // Taken before the header is written, as the whole header is replaced later.
        file->rowHeaderPos = ftello(file->stream);
        e = file->rowHeaderPos < 0
                ? errno
                : binaryHeader(file, type == doubleMatrix ? 0 : 10, columns, 0, name);
    } else {
        e = writeText(file->stream, "%s%s", type == doubleMatrix ? "double " : "float ", name);
        // In text form the position lies between the name and the dimensions, so only the
        // dimensions are replaced.
        file->rowHeaderPos = ftello(file->stream);
        if (e == 0 && file->rowHeaderPos < 0) e = errno;
        if (e == 0)
            e = writeText(file->stream, " (0,%ld)                             \n", (long)columns);
    }
    if (e != 0)
        return failWith(
            "Error when writing matrix \"%.400s\" row-wise to file \"%.400s\":\n"
            "%.400s\n",
            name, textOf(file->fileName), strerror(e));
    return 0;
}

// Takes a row that could not be written fully back out of the file: the
// bytes that reached the disk are cut off and the bytes still buffered are
// dropped, so that the matrix ends with its last complete row.
static void dropPartialRow(MatrixFile* file, off_t rowStart) {
    // Must come before the seek, because fseeko writes out what is still buffered and would put
    // the partial row back into the file. The seek then places the next row where this one began.
    __fpurge(file->stream);
    if (ftruncate(fileno(file->stream), rowStart) == 0) fseeko(file->stream, rowStart, SEEK_SET);
}

// The row's values, then its line end (text); 0 or errno.
static int writeRowValues(MatrixFile* file, const float* row) {
    int e = 0;
    if (file->format == matrixBinary) {
        // In the transposed header, header[1] is the number of columns, so row must hold at least
        // that many values. They arrive as floats and are widened for a double matrix.
        for (int32_t k = 0; k < file->header[1] && e == 0; k++)
            e = file->rowType == doubleMatrix ? writeDouble(file->stream, row[k])
                                              : writeFloat(file->stream, row[k]);
        return e;
    }
    for (int32_t k = 0; k < file->rowColumns && e == 0; k++) {
        // Five values to a line, with the same continuation as in textReal.
        if (k > 0 && k % 5 == 0) e = writeText(file->stream, "\n    ");
        if (e == 0) e = writeText(file->stream, " %14.7E", (double)row[k]);
    }
    return e == 0 ? writeText(file->stream, "\n") : e;
}

// The row goes to the disk first; only then do the counters rise and the
// header take the new count, so that the file always holds a readable
// matrix of the rows written in full. A failure is kept for amatPutRend.
int amatPutRrow(MatrixFile* file, const float* row) {
    if (file == NULL || row == NULL || file->rowName == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    if (file->format != matrixBinary && file->format != matrixText)
        return wrongFormat(file, file->rowName);
    errno = 0;
    // Remembered so that a row which fails halfway can be cut off again. If even the position is
    // unknown, nothing is written and nothing needs to be removed.
    off_t rowStart = ftello(file->stream);
    int e = rowStart < 0 ? (errno != 0 ? errno : EIO) : writeRowValues(file, row);
    errno = 0;
    // Buffered writes may succeed and fail only when flushed, for instance on a full disk, so the
    // row counts as written only after this.
    if (e == 0 && fflush(file->stream) != 0) e = errno != 0 ? errno : EIO;
    if (e == 0) {
        // The header field and rowCount rise and fall together: the binary form writes the first,
        // the text form and the messages use the second.
        if (file->format == matrixBinary) file->header[2] += 1;
        file->rowCount += 1;
        e = rewriteRowHeader(file);
        errno = 0;
        if (e == 0 && fflush(file->stream) != 0) e = errno != 0 ? errno : EIO;
        // The new count did not reach the file for certain, so both counters go back and the row
        // is treated as not written.
        if (e != 0) {
            if (file->format == matrixBinary) file->header[2] -= 1;
            file->rowCount -= 1;
        }
    }
    if (e != 0) {
        if (rowStart >= 0) {
            dropPartialRow(file, rowStart);
            // The header may already carry the higher count, so it is written once more with the
            // restored one.
            if (rewriteRowHeader(file) == 0) fflush(file->stream);
        }
        // Stays set even if later rows succeed; amatPutRend reports it and clears it.
        file->rowError = e;
        return failWith(
            "Error when writing row %ld of matrix \"%.400s\" row-wise\nto file "
            "\"%.400s\": %.400s\n",
            (long)file->rowCount + 1, file->rowName, textOf(file->fileName), strerror(e));
    }
    return 0;
}

// Closes the row-wise matrix that amatPutRinit opened; without one open the
// file is left as it is (the header position would be that of another
// matrix).
int amatPutRend(MatrixFile* file) {
    if (file == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    // A closed file counts as finished. atrajPutClose needs this when atrajPutOpen has already
    // written every matrix and closed the file.
    if (file->stream == NULL) return 0;
    if (file->rowName == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    if (file->format != matrixBinary && file->format != matrixText)
        return wrongFormat(file, file->rowName);
    // The final message still needs the name, which is freed before the last writes. 401 bytes
    // hold the 400 characters that the messages show at most.
    char name[401];
    formatC(name, sizeof name, "%s", textOf(file->rowName));
    // The same empty line that putMatrix writes after a text matrix.
    int e = file->format == matrixText ? writeText(file->stream, "\n") : 0;
    free(file->rowName);
    // From here on the file has no row-wise matrix open, even if the steps below fail, and
    // amatPutRrow refuses further rows.
    file->rowName = NULL;
    if (e == 0) e = rewriteRowHeader(file);
    // A row that failed earlier leaves the matrix short: the close says so.
    if (e == 0 && file->rowError != 0) e = file->rowError;
    file->rowError = 0;
    if (e != 0)
        return failWith(
            "Error when writing matrix \"%.400s\" row-wise to file \"%.400s\":\n"
            "%.400s\n",
            name, textOf(file->fileName), strerror(e));
    return 0;
}

// --- Matrix records -------------------------------------------------------------

void amatMatrixInit(MatrixRecord* matrix) {
    if (matrix != NULL) memset(matrix, 0, sizeof *matrix);
}

// Stores the pointers and copies nothing. If the record is later given to amatMatrixFree, then
// name, data and, for the pointer types, each row must come from malloc.
void setMatrixRecord(char* name, int32_t nrow, int32_t ncol, int32_t type, void* data,
                     MatrixRecord* matrix) {
    matrix->name = name;
    matrix->nrow = nrow;
    matrix->ncol = ncol;
    matrix->type = type;
    matrix->data = data;
    matrix->reserved1 = 0;
    matrix->reserved2 = 0;
}

void amatMatrixFree(MatrixRecord* matrix) {
    if (matrix == NULL) return;
    // These three types hold an array of separately allocated rows, which must go before the array
    // itself. nrow must match the number of row pointers, since it is the only bound of the loop.
    if (matrix->data != NULL && (matrix->type == charMatrix || matrix->type == realRowMatrix ||
                                 matrix->type == doubleRowMatrix)) {
        void** rows = (void**)matrix->data;
        for (int32_t i = 0; i < matrix->nrow; i++) free(rows[i]);
    }
    free(matrix->data);
    free(matrix->name);
    // Leaves an empty record, so that freeing it again has no effect.
    amatMatrixInit(matrix);
}

// --- Trajectories ---------------------------------------------------------------

static int noTrajectoryStorage(void) {
    return failWith("Not possible to allocate enough storage for a trajectory:\n%.400s\n",
                    strerror(ENOMEM));
}

// Prepares an empty trajectory with nData matrices. nData may be 0, in which case there is no data
// array. On failure everything allocated here is released again.
int atrajInit(Trajectory* trajectory, int32_t nData, int32_t precision) {
    if (trajectory == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    // What the trajectory held before is not freed, so a used one has to go through atrajFree
    // first.
    memset(trajectory, 0, sizeof *trajectory);
    trajectory->version = 201;
    if (nData < 0)
        return failWith("Input argument %.400s=%ld of function %.400s must be >= 0.\n", "nData",
                        (long)nData, "atrajInit");
    // All three copies are made and entered in the records before any is checked. atrajFree can
    // then release whichever succeeded, as freeing NULL does nothing.
    char* names[3] = {copyText("name"), copyText("description"), copyText("dataInfo")};
    setMatrixRecord(names[0], 0, 0, charMatrix, NULL, &trajectory->nameMatrix);
    setMatrixRecord(names[1], 0, 0, charMatrix, NULL, &trajectory->descriptionMatrix);
    setMatrixRecord(names[2], 0, 4, integerMatrix, NULL, &trajectory->dataInfoMatrix);
    if (names[0] == NULL || names[1] == NULL || names[2] == NULL) {
        noTrajectoryStorage();
        atrajFree(trajectory);
        return 1;
    }
    if (atrajResize(trajectory, nData, precision) != 0) {
        char saved[amatErrorMessageSize];
        // The reason given by atrajResize is carried across the cleanup.
        memcpy(saved, amatErrorMessage, sizeof saved);
        atrajFree(trajectory);
        memcpy(amatErrorMessage, saved, sizeof saved);
        return 1;
    }
    return 0;
}

// Creates the data matrices once and never enlarges an existing set: a trajectory that already has
// some is refused. A request for 0 succeeds without a change. Names count from 1, so data[0] is
// "data_1". A precision of 1 selects double, any other value float.
int atrajResize(Trajectory* trajectory, int32_t nDataNew, int32_t precision) {
    if (trajectory == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    if (nDataNew == 0) return 0;
    if (nDataNew < 0)
        return failWith("Input argument %.400s=%ld of function %.400s must be >= 0.\n", "nDataNew",
                        (long)nDataNew, "atrajResize");
    if (trajectory->nData != 0 || trajectory->data != NULL)
        return failWith("traj->nData (=%ld) of function %.400s must be zero.\n",
                        (long)trajectory->nData, "atrajResize");
    MatrixRecord* data = (MatrixRecord*)calloc((size_t)nDataNew, sizeof(MatrixRecord));
    if (data == NULL) return noTrajectoryStorage();
    for (int32_t k = 0; k < nDataNew; k++) {
        char name[32];
        formatC(name, sizeof name, "data_%d", (int)(k + 1));
        char* copy = copyText(name);
        if (copy == NULL) {
            // Only the names before k exist, and the records have no other memory yet. The
            // trajectory has not been touched, so it stays as it was.
            for (int32_t i = 0; i < k; i++) free(data[i].name);
            free(data);
            return noTrajectoryStorage();
        }
        setMatrixRecord(copy, 0, 0, precision == 1 ? doubleMatrix : realMatrix, NULL, &data[k]);
    }
    // Attached only when complete, so the trajectory never shows a partly built array.
    trajectory->data = data;
    trajectory->nData = nDataNew;
    return 0;
}

// Releases what the trajectory refers to, but not the structure itself. The pointers and nData are
// cleared, so a second call is harmless.
void atrajFree(Trajectory* trajectory) {
    if (trajectory == NULL) return;
    free(trajectory->description);
    trajectory->description = NULL;
    amatMatrixFree(&trajectory->nameMatrix);
    amatMatrixFree(&trajectory->descriptionMatrix);
    amatMatrixFree(&trajectory->dataInfoMatrix);
    free(trajectory->evaluation);
    trajectory->evaluation = NULL;
    // The matrices go before the array that holds their records, and nData is reset only
    // afterwards because it bounds this loop.
    if (trajectory->data != NULL)
        for (int32_t k = 0; k < trajectory->nData; k++) amatMatrixFree(&trajectory->data[k]);
    free(trajectory->data);
    trajectory->data = NULL;
    trajectory->nData = 0;
}

// Closes the file while keeping the message that explains the failure, and returns 1 for the
// caller to pass on. The file must not be NULL.
static int closeAfterFailure(MatrixFile* file) {
    char saved[amatErrorMessageSize];
    memcpy(saved, amatErrorMessage, sizeof saved);
    amatClose(file);
    memcpy(amatErrorMessage, saved, sizeof saved);
    return 1;
}

// Writes the descriptions and then the data matrices up to index rowWise, which is left open for
// amatPutRrow. With nData = 3 and rowWise = 1, data[0] is written whole, data[1] is opened, and
// data[2] waits for atrajPutClose. A negative rowWise, or one not below nData, writes everything
// and closes the file.
int atrajPutOpen(const char* path, Trajectory* trajectory, int32_t rowWise, int32_t format,
                 MatrixFile* file) {
    if (trajectory == NULL || file == NULL) {
        failWith("Unexpected null-pointer");
        return amatMissingRecord;
    }
    // Row-wise writing works only in the transposed orientation, so any rowWise from 0 up selects
    // it, even if no matrix stays open in the end.
    if (amatPutOpen(path, format, rowWise >= 0 ? binTrans : binNormal, "Atrajectory", "1.1",
                    trajectory->description, file) != 0)
        return 1;
    // The signal names serve as row comments of dataInfo, so in text form nameMatrix needs at
    // least as many rows as dataInfoMatrix.
    if (amatPut(file, &trajectory->nameMatrix) != 0 ||
        amatPut(file, &trajectory->descriptionMatrix) != 0 ||
        amatPutCommented(file, &trajectory->dataInfoMatrix, dataInfoComment,
                         (const char* const*)trajectory->nameMatrix.data, 4) != 0)
        return closeAfterFailure(file);
    int32_t complete = rowWise < 0 || rowWise > trajectory->nData ? trajectory->nData : rowWise;
    for (int32_t k = 0; k < complete; k++)
        if (amatPut(file, &trajectory->data[k]) != 0) return closeAfterFailure(file);
    if (rowWise >= 0 && rowWise < trajectory->nData) {
        const MatrixRecord* m = &trajectory->data[rowWise];
        // Only name, ncol and type are used, so the number of columns must be set beforehand; nrow
        // and data play no part.
        if (amatPutRinit(file, m->name, m->ncol, m->type) != 0) return closeAfterFailure(file);
        return 0;
    }
    amatClose(file);
    return 0;
}

// Finishes what atrajPutOpen began and expects the same rowWise: it ends the open matrix, writes
// those behind it and closes the file. Every failure also closes the file, but leaves the data of
// the trajectory for atrajFree.
int atrajPutClose(MatrixFile* file, Trajectory* trajectory, int32_t rowWise) {
    if (file == NULL || trajectory == NULL) {
        failWith("Unexpected null-pointer");
        if (file != NULL) closeAfterFailure(file);
        return amatMissingRecord;
    }
    if (amatPutRend(file) != 0) return closeAfterFailure(file);
    // The test for k >= 0 keeps a rowWise below -1 from indexing in front of the array.
    for (int32_t k = rowWise + 1; k < trajectory->nData; k++)
        if (k >= 0 && amatPut(file, &trajectory->data[k]) != 0) return closeAfterFailure(file);
    // Frees the values of the matrices up to and including rowWise; with nData = 3 and rowWise = 1
    // these are data[0] and data[1]. Names and records remain, as do the values of the later
    // matrices.
    for (int32_t k = 0; k <= rowWise && k < trajectory->nData; k++) {
        MatrixRecord* m = &trajectory->data[k];
        if (m->type == charMatrix || m->type == realRowMatrix || m->type == doubleRowMatrix) {
            void** rows = (void**)m->data;
            if (rows != NULL)
                for (int32_t i = 0; i < m->nrow; i++) free(rows[i]);
        }
        free(m->data);
        // Keeps atrajFree from freeing the same values again: amatMatrixFree skips the rows when
        // data is NULL, although nrow is unchanged.
        m->data = NULL;
    }
    amatClose(file);
    return 0;
}

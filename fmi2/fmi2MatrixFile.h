// Files of named matrices: MAT-file version 4 (little-endian) or the
// equivalent text form, and the trajectory written on top of them
// ("Aclass", "name", "description", "dataInfo", "data_1", "data_2", ...).
//
// Every operation answers 0 on success, 1 on failure and 4 on a missing
// file record or name; the failure text is in amatErrorMessage.
#ifndef FMI2MATRIXFILE_H
#define FMI2MATRIXFILE_H

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

enum MatrixType {
    voidMatrix = 0,
    integerMatrix = 1,   // int32_t, column after column
    realMatrix = 2,      // float, column after column
    doubleMatrix = 3,    // double, column after column
    charMatrix = 4,      // char* per row
    realRowMatrix = 5,   // float* per row
    doubleRowMatrix = 6  // double* per row
};

enum MatrixFormat { matrixText = 0, matrixBinary = 1 };
enum MatrixStorage { binNormal = 0, binTrans = 1 };
enum { amatMissingRecord = 4 };

struct MatrixRecord {
    char* name;
    int32_t nrow;
    int32_t ncol;
    int32_t type;
    void* data;
    int32_t reserved1;
    int32_t reserved2;
};

struct MatrixFile {
    char* fileName;
    FILE* stream;
    int32_t format;
    int32_t bstruct;
    int32_t ownsStream;
    int32_t header[5];
    char* rowName;
    off_t rowHeaderPos;  // 64 bits in the 32-bit build too: files pass 2 GiB
    int32_t rowType;
    int32_t rowColumns;
    int32_t rowCount;
    int32_t rowError;  // errno of a failed row, reported by amatPutRend
};

struct Trajectory {
    char* description;
    int32_t nData;
    MatrixRecord nameMatrix;         // "name"
    MatrixRecord descriptionMatrix;  // "description"
    MatrixRecord dataInfoMatrix;     // "dataInfo"
    MatrixRecord* data;
    void* evaluation;
    int32_t version;
};

enum { amatErrorMessageSize = 1500 };
extern char amatErrorMessage[amatErrorMessageSize];

int amatPutOpen(const char* path, int32_t format, int32_t bstruct, const char* matrixClass,
                const char* version, const char* description, MatrixFile* file);
int amatPut(MatrixFile* file, const MatrixRecord* matrix);
int amatPutCommented(MatrixFile* file, const MatrixRecord* matrix, const char* comment,
                     const char* const* rowComments, int32_t indent);
int amatPutRinit(MatrixFile* file, const char* name, int32_t columns, int32_t type);
// A row of `rowColumns` floats (for a double matrix: written as doubles).
int amatPutRrow(MatrixFile* file, const float* row);
int amatPutRend(MatrixFile* file);
int amatClose(MatrixFile* file);

void amatMatrixInit(MatrixRecord* matrix);
// Stores the pointers as given; the record owns them only for amatMatrixFree.
void setMatrixRecord(char* name, int32_t nrow, int32_t ncol, int32_t type, void* data,
                     MatrixRecord* matrix);
void amatMatrixFree(MatrixRecord* matrix);

int atrajInit(Trajectory* trajectory, int32_t nData, int32_t precision);
int atrajResize(Trajectory* trajectory, int32_t nDataNew, int32_t precision);
void atrajFree(Trajectory* trajectory);
int atrajPutOpen(const char* path, Trajectory* trajectory, int32_t rowWise, int32_t format,
                 MatrixFile* file);
int atrajPutClose(MatrixFile* file, Trajectory* trajectory, int32_t rowWise);

#endif

// Utility functions of Modelica library externals: directory names, lines
// of text files, environment variables, scanners of numbers, string
// literals and identifiers, and the fixed String-variable slots.
//
// Returned texts live in the simple-string area and arrays in the work
// buffers. Failures the caller cannot handle are fatal model errors.
// Indices into strings are 1-based.
#ifndef UTILITIES_H
#define UTILITIES_H

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>

#include "matrixop.h"

struct ReadLineResult {
    String line;
    Integer endOfFile;
};

struct GetenvResult {
    String content;
    Integer exist;
};

struct ScanIntegerResult {
    Integer nextIndex;
    Integer value;
};

struct ScanRealResult {
    Integer nextIndex;
    Real value;
};

struct ScanTextResult {
    Integer nextIndex;
    String text;
};

// Entries called by generated code.
StringArray readDirectory(String directory, Integer nNames);
ReadLineResult readLine(String fileName, Integer lineNumber);
GetenvResult ModelicaInternal_getenv(String name, Integer convertToSlash);
ScanIntegerResult scanInteger(String string, Integer startIndex, Integer isUnsigned);
ScanRealResult scanReal(String string, Integer startIndex, Integer isUnsigned);
ScanTextResult scanStringLiteral(String string, Integer startIndex);
ScanTextResult scanIdentifier(String string, Integer startIndex);

// Inner routines with output parameters.
void readDirectoryNames(String directory, Integer nNames, String* names);
void readLineText(String fileName, Integer lineNumber, String* line, Integer* endOfFile);
void getenvText(String name, Integer convertToSlash, String* content, Integer* exist);
void scanIntegerValue(String string, Integer startIndex, Integer isUnsigned, Integer* nextIndex,
                      Integer* value);
void scanRealValue(String string, Integer startIndex, Integer isUnsigned, Integer* nextIndex,
                   Real* value);
void scanStringLiteralText(String string, Integer startIndex, Integer* nextIndex, String* text);
void scanIdentifierText(String string, Integer startIndex, Integer* nextIndex, String* text);

// Supporting routines.
Integer skipWhiteSpace(String string, Integer i);
Integer countDigits(String string, Integer i);
void convertToSlash(char* text);

// Line-file cache of readLine: the path is kept up to this many characters.
enum { lineFilePathCapacity = 300, lineFilePathLimit = 298 };
FILE* openFileAtLine(String path, Integer* skip);
void rememberLineFile(FILE* file, String path, Integer lineNumber);
// Number of files readLine has opened (the cache's effect, for tests).
extern int32_t lineFileOpenCount;

// One directory listing over the platform's directory reader.
struct DirectoryEntry {
    int32_t number;         // always 0
    uint16_t recordLength;  // always 0
    uint16_t nameLength;
    char* name;  // points into the stream's search record
};

struct DirectorySearchRecord {
    char name[NAME_MAX + 1];
};

struct DirectoryStream {
    DirectorySearchRecord record;
    DirectoryEntry entry;
    DIR* handle;       // NULL while no search is open
    int32_t position;  // 0 before the first entry, n after the n-th, -1 at the end
    char pattern[1];   // the directory name, allocated to its length
};

DirectoryStream* openDirectoryStream(const char* name);
DirectoryEntry* readDirectoryStream(DirectoryStream* stream);
int closeDirectoryStream(DirectoryStream* stream);
void rewindDirectoryStream(DirectoryStream* stream);
int32_t tellDirectoryStream(DirectoryStream* stream);
void seekDirectoryStream(DirectoryStream* stream, int32_t position);

// String-variable slots of 499 characters and the terminator.
enum { stringVariableSlots = 1, stringVariableLength = 500 };
void setStringVariable(String text, Integer slot);
void setStringArrayVariable(StringArray texts, Integer firstSlot);
String getStringVariable(Integer slot);

#endif

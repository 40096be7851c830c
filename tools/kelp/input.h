// Reading a command's input: a plain or gzip file, or standard input (plain or gzip
// too), and reporting what is wrong with it as a compiler would.
#ifndef KELP_TOOLS_KELP_INPUT_H_
#define KELP_TOOLS_KELP_INPUT_H_

#include <stddef.h>
#include <stdint.h>
#include <zlib.h>

#include <string>

#include "kelpdll.h"

namespace kelp_tool {

// What a load saw, for the stats command.
struct LoadInfo {
  std::string display;    // the name messages use: the file name, or "<stdin>" for "-"
  double seconds = 0;     // time spent reading, decompressing and parsing
  size_t stdin_size = 0;  // bytes read from standard input
  // Set by the caller to have a document that loads leave its text, as read (gzip
  // undone, line ends as stored), in `text`.
  bool keep_text = false;
  std::string text;
};

// How every later load reads its text: "auto" (the default) lets the document's
// byte-order mark and declaration decide; "utf8" or "legacy" impose that encoding.
void SetInputEncoding(const std::string& name);
// The most bytes of text (after gzip is undone) a later load reads; 0 for no limit. A
// longer input fails as the library's load limit fails a load.
void SetInputLimit(size_t max_size);
// The encoding SetInputEncoding imposed; KELP_ENCODING_UNKNOWN for "auto".
KelpEncoding InputEncoding();
// The limit SetInputLimit set; 0 for none.
size_t InputLimit();

// Loads `name` ("-" for standard input) into `doc`, decoding UTF-16, UTF-32 and the
// code pages of several bytes a character as the library's loads do, and recording the
// form on `doc` (FileEncoding) for the outputs. On failure reports it on standard
// error, as "FILE:ROW:COL: error: MESSAGE" with the source line for a text that does not
// parse or that its encoding cannot hold (returning kExitFailed), or as an I/O error
// (returning kExitTrouble). kExitOk when the document loaded. A long load shows its
// progress on a terminal (progress.h).
int LoadDocument(const std::string& name, KelpDocument* doc, LoadInfo* info);

// Opens the file `name`, or a descriptor of its own on standard input for "-", to be
// read through zlib, which undoes gzip and passes any other bytes as they are.
// `*stored_size` gets the bytes a regular file holds, 0 for a pipe or a device. Null
// with a reason when it cannot be opened or is a directory.
gzFile OpenInput(const std::string& name, uint64_t* stored_size, std::string* reason);

// Reads a whole file, decompressing it when it is gzip, into `text` (which may be null
// when only the size is wanted); `compressed` tells whether it was. False with a reason
// when the file cannot be opened or read.
bool ReadFileText(const std::string& name, std::string* text, size_t* size, bool* compressed,
                  std::string* reason);

// The text as the loader sees it: carriage returns and CR LF pairs become line feeds, and
// everything from the first NUL byte on is dropped.
std::string CopyWithNormalizedLineEnds(const char* p, size_t n);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_INPUT_H_

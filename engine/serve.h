#pragma once

namespace nivor::engine {

// The serving mode (`astrolog.exe --serve`): one process answers many
// requests, read from `input` and written to `output`, with the ephemeris
// opened once. Every message is framed by its length, so that no content can
// be taken for a frame:
//
//   engine, once at start:   "nivor-engine-serve 1 VERSION\n"
//   request:                 "request N\n" and N bytes: a switch file's text
//   answer:                  "answer K\n", then K files, each
//                            "file N NAME\n" and N bytes (NAME is the file the
//                            switch file names after "os" or "Xo"; empty for
//                            the listing of a request without "os")
//   error answer:            "error N\n" and N bytes: the line the file
//                            interface would write to standard error
//
// Header lines are ASCII, at most 300 bytes, N in decimal without leading
// zeros. A request that the file interface would refuse (its switch file) gets
// one error answer, and the engine waits for the next. A request of more than
// 1 MiB is read to its end and refused so. A header that is not a request
// leaves nothing to stay in step with: it gets an error answer and the engine
// ends with 1. The end of the input between requests ends it with 0.
int serve(int input, int output);

// The version the handshake names.
const char* engineVersion();

} // namespace nivor::engine

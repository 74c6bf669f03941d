#pragma once

#include "app/standard_error_messages.h"

namespace nivor {

class UserMessages;

// A batch start without a display: the command line asked for a batch (the
// input and the output file) while the environment names no
// X display (DISPLAY) and no Wayland display (WAYLAND_DISPLAY). Such a start
// runs on Qt's offscreen platform unless QT_QPA_PLATFORM chooses one, tells
// errors and messages on standard error instead of in boxes, and ends with
// status 1 when the batch stopped on an error (instead of staying open after
// a failed batch), else 0: a failed settings save or calculation after the
// batch is told but does not change the status. Any other start is left as it
// is.
//
// Made once in main, before the application object, which then reads the
// platform choice from the environment.
class HeadlessBatchStart {
public:
    // `batch`: the command line asked for a batch conversion.
    explicit HeadlessBatchStart(bool batch);
    HeadlessBatchStart(const HeadlessBatchStart&) = delete;
    HeadlessBatchStart& operator=(const HeadlessBatchStart&) = delete;

    // Whether a start with `argumentCount` arguments (the program's name not
    // counted) and these display variables (null when unset) is one.
    static bool Applies(int argumentCount, const char* display, const char* waylandDisplay);

    // Whether this process was started so.
    static bool Active();

    // Whether no window of this process can be seen: it was started so and
    // runs on Qt's offscreen platform (its own choice, or QT_QPA_PLATFORM's).
    // Valid once the application object exists.
    static bool WindowsUnseen();

    // The messages for the main window: standard error when active, else null
    // (the window's own message boxes).
    UserMessages* Messages();

    // The program's exit status from the event loop's (BatchFailed sets it).
    int ExitStatus(int loopStatus) const;

    // A command-line batch failed (or the window could not close after it):
    // with a display the program stays open for ordinary use; without one it
    // ends with status 1.
    static void BatchFailed();

    // A command-line batch wrote every row, but some record's engine run
    // failed: without a display the program ends with status 1.
    static void RecordsFailed();

private:
    StandardErrorMessages messages_;
};

} // namespace nivor

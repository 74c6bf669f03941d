#pragma once

#include "calc/thelemic_date.h"
#include "platform/datetime.h"
#include "platform/error.h"

#include <cstddef>
#include <string>

namespace nivor {

// Raised by a target when no record can be computed at all (no engine
// program was found): the run stops at once, the output is left as it was
// and the place comes back; the message is said once, by the face.
class BatchStopped : public Error {
public:
    using Error::Error;
};

// What a batch conversion drives: the same controls the user edits and the
// ordinary Calculate command. The main window implements it; tests stand in
// their own. Texts are single-byte Windows-1252.
class BatchTarget {
public:
    virtual ~BatchTarget() = default;

    // The date picker gets the date part of `date`, the time picker the time
    // of day of `time` (a fraction of a day).
    virtual void SetDate(DateTime date) = 0;
    virtual void SetTime(DateTime time) = 0;

    // The place option values, set as plain texts exactly as given.
    virtual void SetZone(const std::string& zone) = 0;
    virtual void SetLongitude(const std::string& longitude) = 0;
    virtual void SetLatitude(const std::string& latitude) = 0;
    virtual std::string Longitude() const = 0;
    virtual std::string Latitude() const = 0;
    virtual std::string Zone() const = 0;

    // Called before each record's values are set: the input file as named and
    // the record's line number (from 1), so that what the record's Calculate
    // tells the user can say where it happened.
    virtual void BeginRecord(const std::string& /*file*/, std::size_t /*line*/) {}

    // The whole Calculate command with all its effects on the windows. Raises
    // Error when the command fails; an engine's non-zero exit code is only
    // told to the user and is no failure.
    virtual void Calculate() = 0;

    // The parts the last Calculate left.
    virtual const ThelemicDate& LastThelemicDate() const = 0;

    // A record failed before or inside its calculation (a bad field, a date
    // the engine does not compute, an error Calculate raised): `text` is the
    // error's message. Its row is written with the fields echoed and the
    // computed parts empty, and the batch goes on.
    virtual void RecordFailed(const std::string& /*file*/, std::size_t /*line*/,
                              const std::string& /*text*/) {}

    // Something to tell about the input that is no failure of a record (where
    // the text of a file padded with NUL bytes ended).
    virtual void Note(const std::string& /*file*/, std::size_t /*line*/,
                      const std::string& /*text*/) {}

    // Whether the last Calculate's engine runs failed: by default when Sol or
    // Luna is empty; a target that hears the engine's exit codes adds those.
    virtual bool LastCalculationFailed() const {
        return LastThelemicDate().Sol.empty() || LastThelemicDate().Luna.empty();
    }
};

} // namespace nivor

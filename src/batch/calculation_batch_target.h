#pragma once

#include "batch/batch_target.h"
#include "calc/calculation_context.h"
#include "calc/thelemic_date.h"
#include "platform/datetime.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace nivor {

// The batch's own target: each record is computed on a calculation context
// as `nivor --date` computes its moment (CalculateThelemicDate with the
// context's options, formats, job runner and state), with no window. The
// date and time are kept as the desktop program's pickers would hold them
// (the day; the time of day to the millisecond), the place goes into the
// context's option values.
//
// What the engine runs tell during one record's calculation goes to the
// context's messages with the record's place (by `placing`, "FILE:LINE: TEXT"
// unless given), and a plain message then marks the record as failed; a
// listing without a readable Sun or Moon line fails the calculation with the
// reader's error. A failed record is told as an error, a note as a message,
// both with their place. Each
// calculation holds the working folder's lock; `whileWaiting` is called while
// another process holds it.
class CalculationBatchTarget : public BatchTarget {
public:
    using Placing = std::function<std::string(const std::string& text, const std::string& file,
                                              std::size_t line)>;

    explicit CalculationBatchTarget(CalculationContext& context, Placing placing = {},
                                    std::function<void()> whileWaiting = {});

    void SetDate(DateTime date) override;
    void SetTime(DateTime time) override;
    void SetZone(const std::string& zone) override;
    void SetLongitude(const std::string& longitude) override;
    void SetLatitude(const std::string& latitude) override;
    std::string Longitude() const override;
    std::string Latitude() const override;
    std::string Zone() const override;
    void BeginRecord(const std::string& file, std::size_t line) override;
    void Calculate() override;
    void RecordFailed(const std::string& file, std::size_t line, const std::string& text) override;
    void Note(const std::string& file, std::size_t line, const std::string& text) override;
    const ThelemicDate& LastThelemicDate() const override;
    bool LastCalculationFailed() const override;

    // What the run leaves for a face to show: the date and time last set
    // (none before the first), the last calculation's result (none before the
    // first), and whether a date or time was set after it.
    std::optional<DateTime> LastDate() const { return date_; }
    std::optional<DateTime> LastTime() const { return time_; }
    const std::optional<CalculationResult>& LastResult() const { return result_; }
    bool SetAfterLastResult() const { return setAfterResult_; }

    // "FILE:LINE: TEXT".
    static std::string PlacedText(const std::string& text, const std::string& file,
                                  std::size_t line);

private:
    std::string Placed(const std::string& text, const std::string& file, std::size_t line) const;

    CalculationContext& context_;
    Placing placing_;
    std::function<void()> whileWaiting_;
    std::string file_;
    std::size_t line_ = 0;
    std::optional<DateTime> date_;
    std::optional<DateTime> time_;
    std::optional<CalculationResult> result_;
    bool setAfterResult_ = false;
    bool engineFailed_ = false;
};

} // namespace nivor

#include "batch/calculation_batch_target.h"

#include "platform/error.h"
#include "bridge/engine_files.h"
#include "platform/user_messages.h"

#include <utility>
#include <vector>

namespace nivor {

namespace {

// The context's messages during one record's calculation, each with the
// record's place. During a calculation a plain message is an engine's failure.
class PlacedMessages : public UserMessages {
public:
    PlacedMessages(UserMessages& inner, const CalculationBatchTarget::Placing& placing,
                   const std::string& file, std::size_t line)
        : inner_(inner), placing_(placing), file_(file), line_(line) {}
    // Messages wait for Pass: a missing engine stops the batch instead.
    void ShowMessage(const std::string& text) override {
        told_ = true;
        held_.push_back(text);
    }
    void ShowError(const std::string& text) override { inner_.ShowError(Placed(text)); }
    bool Told() const { return told_; }
    // What was told, each with the record's place.
    void Pass() {
        for (const std::string& text : held_)
            inner_.ShowMessage(Placed(text));
        held_.clear();
    }
    // The first text told, without the place.
    std::string First() const { return held_.empty() ? std::string() : held_.front(); }

private:
    std::string Placed(const std::string& text) const {
        return placing_ ? placing_(text, file_, line_)
                        : CalculationBatchTarget::PlacedText(text, file_, line_);
    }

    UserMessages& inner_;
    const CalculationBatchTarget::Placing& placing_;
    const std::string& file_;
    std::size_t line_;
    bool told_ = false;
    std::vector<std::string> held_;
};

// Puts the context's own messages back however the calculation ends.
class MessagesSwap {
public:
    MessagesSwap(CalculationContext& context, UserMessages& during)
        : context_(context), before_(context.Messages()) {
        context_.SetMessages(during);
    }
    ~MessagesSwap() { context_.SetMessages(before_); }
    MessagesSwap(const MessagesSwap&) = delete;
    MessagesSwap& operator=(const MessagesSwap&) = delete;

private:
    CalculationContext& context_;
    UserMessages& before_;
};

} // namespace

CalculationBatchTarget::CalculationBatchTarget(CalculationContext& context, Placing placing,
                                               std::function<void()> whileWaiting)
    : context_(context), placing_(std::move(placing)), whileWaiting_(std::move(whileWaiting)) {}

std::string CalculationBatchTarget::PlacedText(const std::string& text, const std::string& file,
                                               std::size_t line) {
    return file + ":" + std::to_string(line) + ": " + text;
}

void CalculationBatchTarget::SetDate(DateTime date) {
    // The day alone, as a date picker holds it.
    const DateParts day = DecodeDate(date);
    DateTime value = 0;
    TryEncodeDate(day.year, day.month, day.day, value);
    date_ = value;
    setAfterResult_ = true;
}

void CalculationBatchTarget::SetTime(DateTime time) {
    // The time of day to the millisecond, as a time picker holds it.
    const TimeParts at = DecodeTime(time);
    DateTime value = 0;
    TryEncodeTime(at.hour, at.minute, at.second, at.msec, value);
    time_ = value;
    setAfterResult_ = true;
}

void CalculationBatchTarget::SetZone(const std::string& zone) {
    context_.Options().Zone = zone;
}

void CalculationBatchTarget::SetLongitude(const std::string& longitude) {
    context_.Options().Longitude = longitude;
}

void CalculationBatchTarget::SetLatitude(const std::string& latitude) {
    context_.Options().Latitude = latitude;
}

std::string CalculationBatchTarget::Longitude() const {
    return context_.Options().Longitude;
}

std::string CalculationBatchTarget::Latitude() const {
    return context_.Options().Latitude;
}

std::string CalculationBatchTarget::Zone() const {
    return context_.Options().Zone;
}

void CalculationBatchTarget::BeginRecord(const std::string& file, std::size_t line) {
    file_ = file;
    line_ = line;
}

void CalculationBatchTarget::Calculate() {
    PlacedMessages placed(context_.Messages(), placing_, file_, line_);
    const MessagesSwap swap(context_, placed);
    engineFailed_ = false;
    // With no engine no record can be computed: the batch stops, and says
    // so once, rather than failing every record alike.
    context_.RetellEngineMissing();
    const auto passOrStop = [&] {
        if (context_.EngineMissingTold())
            throw BatchStopped(placed.First());
        placed.Pass();
    };
    // One calculation at a time in the working folder, across processes.
    const EnginePlaceHold hold(context_.Engine(), whileWaiting_);
    try {
        result_ = CalculateThelemicDate(date_.value_or(0), time_.value_or(0),
                                        ChartListingOnly(context_.Options()), context_.Format(),
                                        context_.Jobs(), context_.State(), context_.Engine());
    } catch (const Error&) {
        passOrStop();
        // What the engine told (its exit code and reason) is this record's
        // failure; the missing listing that follows from it is not told again.
        if (!placed.Told()) {
            throw;
        }
    }
    passOrStop();
    setAfterResult_ = false;
    engineFailed_ = placed.Told();
}

std::string CalculationBatchTarget::Placed(const std::string& text, const std::string& file,
                                           std::size_t line) const {
    return placing_ ? placing_(text, file, line) : PlacedText(text, file, line);
}

void CalculationBatchTarget::RecordFailed(const std::string& file, std::size_t line,
                                          const std::string& text) {
    context_.Messages().ShowError(Placed(text, file, line));
}

void CalculationBatchTarget::Note(const std::string& file, std::size_t line,
                                  const std::string& text) {
    context_.Messages().ShowMessage(Placed(text, file, line));
}

const ThelemicDate& CalculationBatchTarget::LastThelemicDate() const {
    return context_.State().LastThelemicDate;
}

bool CalculationBatchTarget::LastCalculationFailed() const {
    return engineFailed_ || BatchTarget::LastCalculationFailed();
}

} // namespace nivor

#pragma once

#include "hours/hours_table.h"
#include "hours/planetary_hours.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTimer;

namespace nivor {

class ProgramContext;

// The planetary hours window: the day's Sun and Moon times beside the 24
// hours with their rulers, and the lengths of daylight and darkness in the
// status bar. While the present moment lies within the hours shown (or in
// the night hours of the day before), the hour in force is marked in bold in
// the palette's highlight colour and named in the status bar; the mark
// follows the clock. Esc closes the window. Made once at start-up and kept until the program ends;
// closing it only hides it. It holds the planetary hours command's core, so the rise and set times
// live as long as the program. Every calculation hides it; only the planetary hours command fills
// and shows it.
class PlanetaryHoursWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlanetaryHoursWindow(QWidget* parent = nullptr);

    // The command after its calculation: runs the core with `input` and, when
    // it gives a table, fills the window, captions it "Planetary Hours " +
    // `mainCaption` and shows it in front (centred on the screen the first
    // time). When the command ends with a message the window stays hidden and
    // keeps its contents. Errors from the core (a next-day listing that does
    // not convert, a listing that cannot be read) pass to the caller.
    void ShowPlanetaryHours(const PlanetaryHoursInput& input, const QString& mainCaption);

    const PlanetaryHours& Hours() const { return hours_; }

    QPlainTextEdit* SunMoonList() const { return sunMoonList_; }
    QSplitter* Splitter() const { return splitter_; }
    QPlainTextEdit* HoursList() const { return hoursList_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QString StatusText() const;
    // "Now: the hour of Venus, until 5:48 PM", or empty.
    QString HourInForceText() const;
    // The line of the hours list marked as the hour in force, if any.
    std::optional<int> MarkedLine() const { return markedLine_; }

    // The local clock; tests stand in a fixed one.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Marks the hour in force by the clock; runs every few seconds while the
    // window is shown.
    void ShowHourInForce();
    // The hours table the lists are made from; never shown.
    const HoursGrid& Grid() const { return hoursGrid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PlaceFirstTime();
    void SizeToContents();
    void MarkLine(std::optional<int> line);

    PlanetaryHours hours_;
    HoursGrid hoursGrid_ = NewHoursGrid();
    bool placed_ = false;
    std::optional<HoursDay> day_;
    FormatSettings format_;
    std::optional<int> markedLine_;
    std::function<QDateTime()> clock_;
    QTimer* hourTimer_ = nullptr;

    QFrame* panel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPlainTextEdit* sunMoonList_ = nullptr;
    QPlainTextEdit* hoursList_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* hourInForceText_ = nullptr;
};

// The planetary hours command after the main window's Calculate: the
// planetary hours window's command for `pickedDate` (the date picker's day)
// with the program's values; `caption` is the main window's caption after
// that Calculate. Raises the errors that end it, for the error box.
void RunPlanetaryHours(ProgramContext& context, PlanetaryHoursWindow& window, DateTime pickedDate,
                       const QString& caption);

} // namespace nivor

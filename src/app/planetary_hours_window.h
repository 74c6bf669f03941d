#pragma once

#include "hours/hours_table.h"
#include "hours/planetary_hours.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace nivor {

class ProgramContext;

// The planetary hours window: a heading naming the day whose sunrise the
// hours start from, the day's Sun and Moon times beside a table of the 24
// hours (start, end, ruler, day or night), and the lengths of daylight and
// darkness in the status bar. While the present moment lies within the hours
// shown (or in the night hours of the day before), the hour in force is
// marked "now" in its row, in bold in the palette's highlight colour, in the
// row's accessible description, and named in the status bar; the mark follows
// the clock. Copying the whole table gives the hours as text, one "start
// ruler" line each under "Sunrise " and "Sunset ". Esc closes the window.
// Made once at start-up and kept until the program ends; closing it only
// hides it. While it is open every calculation makes its hours again for the
// new day and place.
class PlanetaryHoursWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlanetaryHoursWindow(QWidget* parent = nullptr);

    // The command after its calculation: makes the hours with `input` and,
    // when that gives a table, fills the window, captions it "Planetary Hours
    // " + `mainCaption` and shows it in front (centred on the screen the first
    // time). When the command ends with a message the window keeps its
    // contents but hides (it would show another day's hours). Errors from the
    // core (a next-day listing that does not convert, a listing that cannot
    // be read) hide it too and pass to the caller.
    void ShowPlanetaryHours(const PlanetaryHoursInput& input, const QString& mainCaption);
    // The open window after a calculation: makes the hours again and fills
    // the window without bringing it to the front; it hides as above when no
    // hours come of it.
    void RefreshPlanetaryHours(const PlanetaryHoursInput& input, const QString& mainCaption);

    QPlainTextEdit* SunMoonList() const { return sunMoonList_; }
    QSplitter* Splitter() const { return splitter_; }
    QTableWidget* HoursList() const { return hoursList_; }
    // "Hours from sunrise on Friday, June 21, 2024", or empty before the
    // first table.
    QString DayHeading() const;
    // What copying the whole hours table gives.
    QString HoursListText() const;
    QString StatusText() const;
    // "Now: the hour of Venus, until 5:48 PM", or empty.
    QString HourInForceText() const;
    // The row of the hours table marked as the hour in force, if any.
    std::optional<int> MarkedRow() const { return markedRow_; }
    // The hours the table shows.
    const std::vector<PlanetaryHour>& Hours() const { return hours_; }

    // The local clock; tests stand in a fixed one.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Marks the hour in force by the clock; runs every second while the
    // window is shown.
    void ShowHourInForce();
    // Copies the selected hours (all of them: the whole list as text) to the
    // clipboard.
    void CopyHours() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Fill(const PlanetaryHoursInput& input, const QString& mainCaption);
    bool FillOrHide(const PlanetaryHoursInput& input, const QString& mainCaption);
    void PlaceFirstTime();
    void SizeToContents();
    void MarkRow(std::optional<int> row);

    bool placed_ = false;
    std::vector<PlanetaryHour> hours_;
    std::optional<HoursDay> day_;
    FormatSettings format_;
    std::optional<int> markedRow_;
    std::function<QDateTime()> clock_;
    QTimer* hourTimer_ = nullptr;

    QLabel* dayHeading_ = nullptr;
    QFrame* panel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPlainTextEdit* sunMoonList_ = nullptr;
    QTableWidget* hoursList_ = nullptr;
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

// The same for an open window after a calculation: its hours made again for
// the new day and place, without bringing it to the front.
void RefreshPlanetaryHours(ProgramContext& context, PlanetaryHoursWindow& window,
                           DateTime pickedDate, const QString& caption);

} // namespace nivor

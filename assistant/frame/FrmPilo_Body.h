#pragma once

#include "assistant/core/BodyRhythm.h"
#include "platform/Form.h"

#include <QList>

namespace platform {
class Label;
}

namespace pilo {

// The biorhythm chart: the member's three rhythms and their mean over 39 days around today,
// drawn on the window with today's values as numbers.
class FrmPilo_Body : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_Body();

    // Draws the chart for the member's name and birthday ("yyyy-MM-dd" or another date form);
    // false when no chart is drawn (a birthday a year ago or less, or not a date): the window
    // then unloads.
    bool draw(const QString& memberName, const QString& birthday);

    platform::Label* lblName = nullptr;
    platform::Label* lblNow = nullptr;
    platform::Label* lblToday = nullptr;
    QList<platform::Label*> lblInfo;   // today's values, curves 1 to 4
    QList<platform::Label*> lblDate;   // day of the month per column
    QList<platform::Label*> LblWeek;   // weekday per column
    QList<platform::Label*> lblMonth;  // first and last column's month
    RhythmTable values{};

    // Opens the chart for the logged-in member; null when none was drawn.
    static FrmPilo_Body* open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace pilo

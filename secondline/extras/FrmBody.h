#pragma once

#include "platform/Form.h"
#include "secondline/core/Biorhythm.h"

class QLabel;

namespace zub {

// The member's biorhythm chart: the three cycles and their average over 39 days around today,
// today's index numbers in the caption line, drawn in twips on a black window.
class FrmBody : public platform::Form {
    Q_OBJECT
public:
    FrmBody();
    // Opens the chart of a member; null (no window) without a name, or for 365 days lived or fewer.
    static FrmBody* open(const QString& name, const QDate& birth, const QRect& mainGeometry);

    const bio::Chart& chart() const { return m_chart; }
    QLabel* valueLabel(int row) const { return m_values[row]; }
    QLabel* lblNow() const { return m_lblNow; }
    QLabel* lblToday() const { return m_lblToday; }

private:
    void draw(const QString& name, const QDate& birth, qint64 days);

    bio::Chart m_chart;
    QLabel* m_values[4] = {};
    QLabel* m_lblNow = nullptr;
    QLabel* m_lblToday = nullptr;
};

} // namespace zub

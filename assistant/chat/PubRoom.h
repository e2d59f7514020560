#pragma once

#include "assistant/chat/ChatPanes.h"

#include <QObject>
#include <QString>

#include <functional>

namespace platform {
class Timer;
}

namespace pilo {

// The public chat room over HTTP: the poll timer with its adaptive interval, the poll and what
// its answer writes into the panes (lines, service time, member on duty, the nightly talk),
// today's topic, the talk booking and the channel tabs.
class PubRoom : public QObject {
public:
    PubRoom(ChatLink& link, ChatPanes& panes, QObject* parent = nullptr);
    ~PubRoom() override;

    // Starts polling at 5 seconds (when the conversation pane is built).
    void start();
    void stop();
    void tick();
    void poll();
    void PubXWTodayTopicGet();
    void PubBarCmd(const QString& channel);
    // The "21.myplan" link: asks, books or cancels, and polls at once.
    void book();

    int interval() const;
    bool running() const;
    int emptyPolls() const { return m_emptyPolls; }
    QString serviceTime() const { return m_serviceTime; }
    QString lastOnDuty() const { return m_lastOnDuty; }

    // Seams to the main window: whether it is visible and the address of its web pane's page.
    std::function<bool()> windowVisible;
    std::function<QString()> pagePath;

private:
    void apply(const QString& answer);

    ChatLink& m_link;
    ChatPanes& m_panes;
    platform::Timer* m_timer;
    int m_emptyPolls = 0;
    QString m_serviceTime;
    QString m_lastOnDuty = QStringLiteral("-");
};

} // namespace pilo

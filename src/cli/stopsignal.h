#pragma once

#include <QObject>

#include <memory>

namespace tl::cli {

// Turns the user's request to stop (Ctrl+C, and SIGTERM or the console being closed) into
// a signal of the event loop's thread, for as long as the object lives. The system's
// handler only wakes the loop; what stopping means is the receiver's business.
class TStopSignal : public QObject
{
    Q_OBJECT
public:
    TStopSignal();
    ~TStopSignal() override;

    // False when the system would not let us watch for it (the reason went to the log).
    bool Watching() const { return Active; }

Q_SIGNALS:
    void Raised();

private:
    struct TPlatform;
    std::unique_ptr<TPlatform> Platform;
    bool Active = false;
};

} // namespace tl::cli

#pragma once

namespace tolvane {

// Ending the run goes through here, so that tests can see it happen without losing the process.
class RunControl {
public:
    virtual ~RunControl() = default;
    // Closes every window at once, with no question, and ends the event loop.
    virtual void EndRun() = 0;
};

class QtRunControl final : public RunControl {
public:
    void EndRun() override;
};

} // namespace tolvane

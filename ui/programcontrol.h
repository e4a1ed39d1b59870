#pragma once

// Ending the program explicitly (missing settings file, the agreement's exit,
// a bad agreement marker): every window closes at once without prompts.
class ProgramControl {
public:
    virtual ~ProgramControl() = default;
    virtual void EndProgram() = 0;
    // Windows test this in their close handlers and then skip every prompt.
    virtual bool Ended() const = 0;
};

class QtProgramControl : public ProgramControl {
public:
    void EndProgram() override;
    bool Ended() const override { return ended_; }

private:
    bool ended_ = false;
};

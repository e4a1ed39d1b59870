#pragma once
class QString;

// The shell's "Open" for a web address or a mailto: target.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const QString& target) = 0;
};

class DesktopUrlOpener : public UrlOpener {
public:
    void Open(const QString& target) override;
};

#pragma once
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

struct chmFile;

// One line of a compiled help file's table of contents; local is the entry
// it opens ("/page.htm#part"), empty for a heading without a page.
struct ChmTopic {
    QString name;
    QString local;
    std::vector<ChmTopic> children;
};

// Read-only access to a compiled HTML help file. Entry paths are absolute
// inside the file ("/index.htm", "/images/101.png").
class ChmFile {
public:
    ChmFile() = default;
    explicit ChmFile(const QString& path) { Open(path); }
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // False when the file is missing or is no compiled help file.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const QString& Path() const { return path_; }

    // The ordinary files of the archive, without its internal bookkeeping
    // (the names that start with "#", "$" or "::").
    QStringList Entries() const;
    bool Contains(const QString& entry) const;
    std::optional<QByteArray> Read(const QString& entry) const;

    // The page shown first: the one the project named, else the first page of
    // the contents, else the first page of the archive.
    QString DefaultTopic() const;
    QString Title() const;
    // The contents file (.hhc) and its tree; the tree's locals are absolute.
    QString ContentsFile() const;
    std::vector<ChmTopic> TableOfContents() const;

    // "/a/b.htm" from "a/b.htm", "/a/b.htm" or "\a\b.htm"; the fragment stays.
    static QString EntryPath(const QString& name);

private:
    struct SystemInfo {
        QString contentsFile;
        QString defaultTopic;
        QString title;
    };
    SystemInfo ReadSystemInfo() const;

    chmFile* handle_ = nullptr;
    QString path_;
};

// Text of a page or contents file: UTF-8 when the page says so, otherwise
// code page 936, the language of this program's help.
QString DecodeHelpText(const QByteArray& bytes);

// The contents tree of a sitemap (.hhc) text; locals are left as written.
std::vector<ChmTopic> ParseSitemap(const QString& sitemap);

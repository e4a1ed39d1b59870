/*
 * Reads compiled help archives through chm_lib and turns their contents file into a tree of
 * topics. Open must succeed before the other methods find anything; on a closed archive they
 * return empty results. Names are brought to one absolute form by EntryPath before an object is
 * looked up. The table of contents goes from ContentsFile through Read and DecodeHelpText to
 * ParseSitemap, and DefaultTopic falls back on that tree when the archive names no usable start
 * page. Lengths and nesting taken from the file are bounded before they are used.
 */
#include "help/chmfile.h"

#include <chm_lib.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "settings/codepage936.h"

namespace {

// Called by chm_enumerate for the entries it walks; context is the QStringList that Entries passes
// in, and the return value keeps the walk going to the end.
int CollectEntry(chmFile*, chmUnitInfo* unit, void* context)
{
    const QString path = QString::fromUtf8(unit->path);
    // Only files; the names of the archive's own tables start with these.
    if (!path.endsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("/#"))
        && !path.startsWith(QLatin1String("/$")) && !path.startsWith(QLatin1String("::")))
        static_cast<QStringList*>(context)->append(path);
    return CHM_ENUMERATOR_CONTINUE;
}

// The text of a system record ends at its first NUL; without one the whole record is taken.
QString TextUpToNul(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return DecodeHelpText(end < 0 ? bytes : bytes.left(end));
}

// A link such as "/a.htm#part" must lose its "#part", since the archive knows objects by path
// alone.
QString WithoutFragment(const QString& entry)
{
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    return hash < 0 ? entry : entry.left(hash);
}

bool IsPage(const QString& entry)
{
    return entry.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        || entry.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// Searches depth first in reading order, so a heading without a page of its own yields the first
// page found beneath it.
QString FirstLocal(const std::vector<ChmTopic>& topics)
{
    for (const ChmTopic& topic : topics) {
        if (!topic.local.isEmpty())
            return topic.local;
        const QString inner = FirstLocal(topic.children);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

void MakeLocalsAbsolute(std::vector<ChmTopic>& topics)
{
    for (ChmTopic& topic : topics) {
        // An empty local must stay empty: EntryPath would turn it into "/", and a heading without
        // a page would look like a link.
        if (!topic.local.isEmpty())
            topic.local = ChmFile::EntryPath(topic.local);
        MakeLocalsAbsolute(topic.children);
    }
}

// Decodes in one pass from left to right and does not look at its own output again, so "&amp;lt;"
// becomes "&lt;" and not "<". Unknown names, and numbers too large for toUInt, stay as written.
QString DecodeEntities(QString text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString result;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString replacement = match.captured(0);
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))) {
            bool ok = false;
            const char32_t code = name.mid(2).toUInt(&ok, 16);
            if (ok)
                replacement = QString::fromUcs4(&code, 1);
        } else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const char32_t code = name.mid(1).toUInt(&ok, 10);
            if (ok)
                replacement = QString::fromUcs4(&code, 1);
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            replacement = QStringLiteral(" ");
        }
        result += replacement;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

}  // namespace

ChmFile::~ChmFile()
{
    Close();
}

// Closes the previous archive first, so one object can be reused. After a failure the handle is
// null, though path_ already holds the new path.
bool ChmFile::Open(const QString& path)
{
    Close();
    path_ = path;
    // chm_open takes whatever it is given; keep it to regular files.
    if (!QFileInfo(path).isFile())
        return false;
    handle_ = chm_open(QFile::encodeName(path).constData());
    return handle_ != nullptr;
}

void ChmFile::Close()
{
    if (handle_)
        chm_close(handle_);
    // Cleared so that a second Close, such as the one from the destructor, does not release the
    // handle twice.
    handle_ = nullptr;
}

QStringList ChmFile::Entries() const
{
    QStringList entries;
    if (handle_)
        chm_enumerate(handle_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectEntry, &entries);
    return entries;
}

// Backslashes are converted first so that a leading ".\" is also recognised: ".\pages\a.htm"
// becomes "./pages/a.htm", then "pages/a.htm" and finally "/pages/a.htm". A name already in that
// form is unchanged.
QString ChmFile::EntryPath(const QString& name)
{
    QString entry = name;
    entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (entry.startsWith(QLatin1String("./")))
        entry.remove(0, 2);
    if (!entry.startsWith(QLatin1Char('/')))
        entry.prepend(QLatin1Char('/'));
    return entry;
}

bool ChmFile::Contains(const QString& entry) const
{
    if (!handle_)
        return false;
    chmUnitInfo unit{};
    // Kept in a variable because chm_resolve_object gets a pointer into these bytes.
    const QByteArray name = EntryPath(WithoutFragment(entry)).toUtf8();
    return chm_resolve_object(handle_, name.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

std::optional<QByteArray> ChmFile::Read(const QString& entry) const
{
    if (!handle_)
        return std::nullopt;
    chmUnitInfo unit{};
    const QByteArray name = EntryPath(WithoutFragment(entry)).toUtf8();
    if (chm_resolve_object(handle_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // Help files are small; anything claiming more than this is damaged.
    constexpr LONGUINT64 largest = 64u * 1024u * 1024u;
    // The length comes from the archive itself, so it is limited before memory is reserved for it.
    if (unit.length > largest)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()),
                                              0, static_cast<LONGINT64>(unit.length));
    // The buffer was not initialised, so a short read must be rejected as a whole.
    if (got != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return bytes;
}

// Fields stay empty when the record is absent or cannot be read. Callers treat an empty field as
// not given and use their fallbacks.
ChmFile::SystemInfo ChmFile::ReadSystemInfo() const
{
    SystemInfo info;
    if (!handle_)
        return info;
    chmUnitInfo unit{};
    if (chm_resolve_object(handle_, "/#SYSTEM", &unit) != CHM_RESOLVE_SUCCESS || unit.length > 1024u * 1024u)
        return info;
    QByteArray bytes(static_cast<qsizetype>(unit.length), '\0');
    const LONGINT64 got = chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()),
                                              0, static_cast<LONGINT64>(unit.length));
    if (got != static_cast<LONGINT64>(unit.length))
        return info;
    // A 4-byte version, then records of a 16-bit code, a 16-bit length and
    // the data, all little-endian.
    auto word = [&](qsizetype at) {
        // The casts to unsigned char prevent sign extension: the bytes 90 01 must give 0x0190 =
        // 400, whereas a negative char would fill the upper bits. The caller must make sure that
        // two bytes remain.
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]))
            | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    qsizetype at = 4;
    while (at + 4 <= bytes.size()) {
        const unsigned code = word(at);
        const qsizetype length = word(at + 2);
        at += 4;
        // A record that claims more than what is left ends the loop, and the fields read before it
        // are kept.
        if (at + length > bytes.size())
            break;
        const QByteArray data = bytes.mid(at, length);
        switch (code) {
        case 0: info.contentsFile = TextUpToNul(data); break;
        case 2: info.defaultTopic = TextUpToNul(data); break;
        case 3: info.title = TextUpToNul(data); break;
        default: break;
        }
        // Also skips the data of codes not handled above. The header has already moved the
        // position by 4, so a record of length 0 cannot stall the loop.
        at += length;
    }
    return info;
}

QString ChmFile::Title() const
{
    return ReadSystemInfo().title;
}

// The name in the system record counts only if that object exists; otherwise the first .hhc entry
// in archive order is taken, and an empty string means there is none.
QString ChmFile::ContentsFile() const
{
    const QString named = ReadSystemInfo().contentsFile;
    if (!named.isEmpty() && Contains(named))
        return EntryPath(named);
    for (const QString& entry : Entries())
        if (entry.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive))
            return entry;
    return {};
}

std::vector<ChmTopic> ChmFile::TableOfContents() const
{
    const QString contents = ContentsFile();
    if (contents.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = Read(contents);
    if (!bytes)
        return {};
    std::vector<ChmTopic> topics = ParseSitemap(DecodeHelpText(*bytes));
    MakeLocalsAbsolute(topics);
    return topics;
}

// Tries the named start page, then the first linked page of the contents, then the first HTML
// entry. Contains ignores a fragment, but the returned path keeps it.
QString ChmFile::DefaultTopic() const
{
    if (!handle_)
        return {};
    const QString named = ReadSystemInfo().defaultTopic;
    if (!named.isEmpty() && Contains(named))
        return EntryPath(named);
    const QString first = FirstLocal(TableOfContents());
    if (!first.isEmpty() && Contains(first))
        return first;
    for (const QString& entry : Entries())
        if (IsPage(entry))
            return entry;
    return {};
}

// Tries the encodings from the surest sign to the weakest: a byte order mark, a declared UTF-8
// charset, code page 936, and UTF-8 once more if that conversion gives nothing. Another declared
// charset, such as gb2312, does not choose a decoder and simply goes on to code page 936.
QString DecodeHelpText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([-_a-zA-Z0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the search works before the real encoding is
    // known. A declaration after the first 2048 bytes is not seen.
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(bytes.left(2048)));
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
            return QString::fromUtf8(bytes);
    }
    if (const std::optional<std::string> utf8 = Cp936ToUtf8(std::string_view(bytes.constData(), bytes.size())))
        return QString::fromStdString(*utf8);
    return QString::fromUtf8(bytes);
}

// Builds the tree in one scan over the tags, without requiring well-formed nesting. For the
// sequence ul, topic A, ul, topic B, the first list continues the root because that is empty, A
// goes into the root, the second list opens A's children and B lands there.
std::vector<ChmTopic> ParseSitemap(const QString& sitemap)
{
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([a-zA-Z]+)([^>]*)>"));
    static const QRegularExpression attribute(
        QStringLiteral("([a-zA-Z_:-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    auto attributes = [](const QString& text) {
        std::vector<std::pair<QString, QString>> found;
        for (auto it = attribute.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QString value = match.captured(2);
            // capturedStart is -1 for a group that took no part in the match, which distinguishes
            // an empty quoted value from a different form of quoting.
            if (match.capturedStart(3) >= 0)
                value = match.captured(3);
            else if (match.capturedStart(4) >= 0)
                value = match.captured(4);
            found.emplace_back(match.captured(1).toLower(), DecodeEntities(value));
        }
        return found;
    };

    std::vector<ChmTopic> root;
    // The list that new topics go into, one per open <ul>. A <ul> that
    // follows a topic holds that topic's children; a <ul> with no topic
    // before it (the outermost one) continues the same list.
    std::vector<std::vector<ChmTopic>*> levels{&root};
    bool inTopic = false;
    ChmTopic topic;
    for (auto it = tag.globalMatch(sitemap); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (closing) {
                // The root level is never popped, so surplus closing tags do no harm and
                // levels.back() stays valid.
                if (levels.size() > 1)
                    levels.pop_back();
            } else {
                // Deeper lists stay at the deepest level kept, so that a
                // damaged file cannot nest the tree (and its recursive
                // walks) without bound.
                constexpr std::size_t MaxContentsDepth = 32;
                std::vector<ChmTopic>* current = levels.back();
                const bool deeper = !current->empty() && levels.size() < MaxContentsDepth;
                // A level is pushed even when the list stays the same, so that the matching
                // closing tag has something to pop. The pointers remain valid because topics are
                // added to the last level alone: a list cannot grow while a child list of its last
                // topic is open.
                levels.push_back(deeper ? &current->back().children : current);
            }
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                bool sitemapObject = false;
                for (const auto& [key, value] : attributes(match.captured(3)))
                    if (key == QLatin1String("type") && value.compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0)
                        sitemapObject = true;
                // Objects of other types leave this false, so their parameters are ignored and
                // they add no topic.
                inTopic = sitemapObject;
                topic = ChmTopic{};
            } else if (inTopic) {
                // Added at the closing tag, so that a list opened next finds this topic as the
                // parent.
                levels.back()->push_back(std::move(topic));
                topic = ChmTopic{};
                inTopic = false;
            }
        } else if (name == QLatin1String("param") && inTopic) {
            QString key;
            QString value;
            // Both attributes are gathered before use, since they may appear in either order
            // within the tag.
            for (const auto& [attributeName, attributeValue] : attributes(match.captured(3))) {
                if (attributeName == QLatin1String("name"))
                    key = attributeValue.toLower();
                else if (attributeName == QLatin1String("value"))
                    value = attributeValue;
            }
            // The first name wins: a topic may carry names in more languages.
            if (key == QLatin1String("name") && topic.name.isEmpty())
                topic.name = value;
            else if (key == QLatin1String("local") && topic.local.isEmpty())
                topic.local = value;
        }
    }
    return root;
}

#pragma once
#include <span>

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The words the window and the report use for a verification's sizing and
// part ratings, one line per item.

// The transformer verified, from a verification's JSON: the one to buy when
// it was sized ("sizing"), else the given one ("transformer"); empty when
// there is neither.
QStringList TransformerLines(const QJsonObject& result, bool centreTap, bool regulated);
// The part ratings, from the "ratings" object.
QStringList PartRatingLines(const QJsonObject& ratings);
// The runs of a verification that did not complete (its corners, then the
// switch-on run), one line each with the run's messages; empty when every
// run completed.
QStringList FailedRunLines(const QJsonObject& result);

// A page input in words: its key in a verification's "inputs", its name and
// unit.
struct PageInputWords {
    const char* key;  // "LowestInputVoltage"
    const char* name;
    const char* unit;
};
std::span<const PageInputWords> PageInputWordList();
const PageInputWords* PageInputWordsOf(const char* key);

#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The words the window and the report use for a verification's sizing and
// part ratings, one line per item.

// The transformer to buy, from the "sizing" object; empty when there is none.
QStringList TransformerToBuyLines(const QJsonObject& sizing, bool centreTap, bool regulated);
// The part ratings, from the "ratings" object.
QStringList PartRatingLines(const QJsonObject& ratings);

#pragma once
#include <QString>

class PowerPage;
class RegulatedPage;

// What keeps a page's inputs from being verified, in words, read from its
// boxes before a run: the page's own refusal of a value, or an input that the
// quick calculation divides by left at zero, or a value out of range. Empty
// when there is nothing to say.
QString PageInputProblem(const PowerPage& page);
QString PageInputProblem(const RegulatedPage& page);

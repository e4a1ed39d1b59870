#pragma once
#include "report/axisscale.h"

class QCategoryAxis;
class QValueAxis;

// A linear axis drawn over the scale's range with a tick and a label at each
// of its round values, in as many decimals as the step needs.
void ApplyScale(QValueAxis& axis, const AxisScale& scale);

// A logarithmic axis as the charts draw it: a linear axis over log10 of the
// values (Qt's own logarithmic axis labels only the powers of its base), with
// a labelled grid line at each round value. Series on it carry log10(x).
void ApplyLogScale(QCategoryAxis& axis, const AxisScale& scale);

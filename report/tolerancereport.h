#pragma once
#include <vector>

#include "report/reportcontent.h"
#include "sim/tolerance.h"

// A requirement's name in the tab and the report ("稳压余量 ≥ 0"), a
// rail's with its rail, a warning marked as one.
QString RequirementLabel(RequirementKind kind, int rail, bool warning);

// The tolerance analysis's page of the report, "容差分析": its set-up, the
// yields with their 95 % intervals (red below 100 %), the figures' spread,
// the worst sample per requirement with its parameters and the largest
// sensitivities. The first section starts the page.
std::vector<ReportSection> ToleranceSections(const ToleranceResult& result, bool regulatedPage);

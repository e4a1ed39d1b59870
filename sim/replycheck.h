#pragma once
#include <string>

#include "sim/designpoint.h"

// What is wrong with a worker's reply to a request, in words; empty when the
// reply holds what a run of that kind must: its corner, a window that runs
// forwards, every number finite, on a completed steady run exactly the
// figures and rails its circuit and page have (the power page has no
// headroom), on a completed switch-on run its peaks and no figures,
// magnitudes that are not negative, and waveforms of one length when they
// were asked for.
std::string ReplyDamage(const PointRequest& request, const PointResult& result);

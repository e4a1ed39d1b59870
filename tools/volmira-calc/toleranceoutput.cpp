/*
 * Saves the worst sample of each requirement that has one, together with its margin.
 */
#include "toleranceoutput.h"

#include <filesystem>
#include <system_error>

#include "outputfile.h"
#include "sim/tolerancecsv.h"

void WriteWorstSamples(const std::string& folder, const ToleranceResult& result)
{
    // Taking the error code keeps create_directories from throwing; a folder that cannot be made
    // shows when a file is written.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const RequirementYield& y : result.yields) {
        if (!y.worst)
            continue;
        Json json = SampleFileJson(result, *y.worst);
        json["requirement"] = YieldName(y);
        json["margin"] = *y.worstMargin;
        WriteOutputFile(folder + "/worst-" + YieldName(y) + ".json", json.dump(2) + "\n");
    }
}

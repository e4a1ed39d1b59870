#include "verify/pageinputcheck.h"

#include <cmath>
#include <functional>
#include <span>

#include "calc/inputrules.h"
#include "calc/numbertext.h"
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "report/verifytexts.h"
#include "ui/numericinputbox.h"

namespace {

struct BoxInput {
    int box;
    const char* key;  // as a verification's "inputs" name it
    bool divisor;     // the quick calculation divides by it: 0 faults
};

constexpr BoxInput PowerBoxes[] = {
    {2, "RatedInputVoltage", false}, {3, "SupplyFrequency", true}, {4, "DiodeDrop", false},
    {5, "OutputVoltage", false},     {6, "OutputCurrent", true},   {7, "Capacitance", false},
};
constexpr BoxInput RegulatedBoxes[] = {
    {9, "RatedInputVoltage", false}, {10, "LowestInputVoltage", true}, {11, "SupplyFrequency", true},
    {12, "DiodeDrop", false},        {14, "RegulatorDropout", false},  {15, "OutputVoltage", false},
    {16, "OutputCurrent", true},     {17, "Capacitance", false},
};

QString Problem(InputPage page, std::span<const BoxInput> inputs, const std::function<NumericInputBox*(int)>& boxOf)
{
    auto valueOf = [&](int box) { return TextToNumber(boxOf(box)->Text()); };
    // A box the circuit does not use is greyed and read by no one.
    auto checked = [&](int box) { return boxOf(box)->isEnabled(); };
    auto named = [&](int box) {
        for (const BoxInput& input : inputs)
            if (input.box == box) {
                const PageInputWords* words = PageInputWordsOf(input.key);
                return QStringLiteral("%1 = %2 %3").arg(QString::fromUtf8(words->name),
                                                        QString::fromStdString(boxOf(box)->Text()).trimmed(),
                                                        QString::fromUtf8(words->unit));
            }
        return QString();
    };
    auto problem = [](const QString& inputs, const QString& reason) {
        return QStringLiteral("页面输入有误：%1。%2").arg(inputs, reason);
    };
    // A cross check names both inputs: either may be the one to change.
    if (const InputRule* rule = FirstRefusal(page, valueOf, checked))
        return problem(rule->otherBox != 0 ? named(rule->box) + QStringLiteral("，") + named(rule->otherBox)
                                           : named(rule->box),
                       QString::fromUtf8(rule->text.data(), static_cast<qsizetype>(rule->text.size())));
    for (const BoxInput& input : inputs) {
        if (!checked(input.box))
            continue;
        const float value = valueOf(input.box);
        if (!std::isfinite(value))
            return problem(named(input.box), QStringLiteral("这个值超出了数值范围。"));
        if (input.divisor && value == 0.0f)
            return problem(named(input.box), QStringLiteral("快速计算要除以它，它不能为零。"));
    }
    return {};
}

}  // namespace

QString PageInputProblem(const PowerPage& page)
{
    return Problem(InputPage::Power, PowerBoxes, [&](int box) { return page.Box(box); });
}

QString PageInputProblem(const RegulatedPage& page)
{
    return Problem(InputPage::Regulated, RegulatedBoxes, [&](int box) { return page.Box(box); });
}

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

// Every window of this test binary keeps its settings in a folder of the
// test's own, never in the user's.
namespace {

class PrivateConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8());
    }

private:
    QTemporaryDir folder_;
};
const auto* const privateConfig = ::testing::AddGlobalTestEnvironment(new PrivateConfig);

}  // namespace

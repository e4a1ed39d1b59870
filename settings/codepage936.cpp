#include "settings/codepage936.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor for the length of one call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input. A byte that starts no valid character is replaced
    // by `replacement` when one is given; otherwise the conversion fails.
    std::optional<std::string> Run(std::string_view input, const char* replacement)
    {
        if (!valid())
            return std::nullopt;
        std::string output;
        // iconv's interface takes a non-const input pointer but never writes through it.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (done != static_cast<std::size_t>(-1))
                continue;
            if (error == E2BIG)
                continue;  // buffer full; go on with the rest
            if ((error == EILSEQ || error == EINVAL) && replacement != nullptr) {
                // Skip one byte only, so that a stray lead byte does not swallow
                // the valid character that follows it.
                output += replacement;
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            return std::nullopt;
        }
        return output;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8ToCp936(std::string_view utf8)
{
    return Converter("CP936", "UTF-8").Run(utf8, nullptr);
}

std::optional<std::string> Cp936ToUtf8(std::string_view cp936)
{
    return Converter("UTF-8", "CP936").Run(cp936, nullptr);
}

std::string Cp936ToUtf8Lenient(std::string_view cp936)
{
    auto text = Converter("UTF-8", "CP936").Run(cp936, "?");
    return text ? *std::move(text) : std::string();
}

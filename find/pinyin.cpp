#include "find/pinyin.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>

namespace rd::find {

namespace {

// Everyday second readings that ICU's one-reading-per-character data lacks.
// Each entry: the character, then every reading an agent may type for it.
constexpr struct {
    char16_t c;
    const char* readings;
} OtherReadings[] = {
    {u'行', "xing hang"},  {u'长', "chang zhang"}, {u'还', "hai huan"},  {u'重', "zhong chong"},
    {u'了', "le liao"},    {u'地', "de di"},       {u'得', "de dei"},    {u'的', "de di"},
    {u'都', "dou du"},     {u'着', "zhe zhao"},    {u'便', "bian pian"}, {u'差', "cha chai"},
    {u'给', "gei ji"},     {u'调', "diao tiao"},   {u'乐', "le yue"},    {u'藏', "cang zang"},
    {u'系', "xi ji"},      {u'传', "chuan zhuan"}, {u'单', "dan shan"},  {u'卡', "ka qia"},
    {u'折', "zhe she"},    {u'降', "jiang xiang"}, {u'没', "mei mo"},    {u'朝', "chao zhao"},
    {u'曾', "ceng zeng"},  {u'参', "can shen"},    {u'会', "hui kuai"},  {u'觉', "jue jiao"},
    {u'省', "sheng xing"}, {u'率', "lv shuai"},    {u'角', "jiao jue"},  {u'大', "da dai"},
    {u'说', "shuo shui"},  {u'区', "qu ou"},       {u'血', "xue xie"},   {u'薄', "bao bo"},
    {u'称', "cheng chen"}, {u'露', "lu lou"},      {u'呢', "ne ni"},     {u'哦', "o e"},
    {u'嗯', "en n"},       {u'合', "he ge"},       {u'和', "he huo hu"}, {u'模', "mo mu"},
    {u'校', "xiao jiao"},  {u'期', "qi ji"},       {u'什', "shen shi"},  {u'似', "si shi"},
    {u'咯', "lo ge ka"},   {u'为', "wei"},         {u'应', "ying"},      {u'量', "liang"},
    {u'种', "zhong"},      {u'处', "chu"},         {u'数', "shu"},       {u'空', "kong"},
    {u'好', "hao"},        {u'要', "yao"},         {u'少', "shao"},      {u'分', "fen"},
    {u'供', "gong"},       {u'正', "zheng"},       {u'相', "xiang"},     {u'当', "dang"},
    {u'看', "kan"},        {u'几', "ji"},          {u'只', "zhi"},       {u'中', "zhong"},
};

void addUnique(std::vector<std::string>& out, std::string s) {
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end())
        out.push_back(std::move(s));
}

// "lǜ" -> "lu" and "lv" (the keyboard spelling of ü); other marks go.
void addToneless(std::vector<std::string>& out, const QString& latin) {
    const QString plain = latin.normalized(QString::NormalizationForm_D);
    std::string u, v;
    for (const QChar ch : plain) {
        if (ch.unicode() == 0x0308 && !v.empty() && v.back() == 'u') {
            v.back() = 'v';
            continue;
        }
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z') {
            u += char(ch.unicode() - 'A' + 'a');
            v += char(ch.unicode() - 'A' + 'a');
        } else if (ch.unicode() >= 'a' && ch.unicode() <= 'z') {
            u += char(ch.unicode());
            v += char(ch.unicode());
        }
    }
    addUnique(out, u);
    addUnique(out, v);
}

} // namespace

std::size_t Spelling::bytes() const {
    return pool_.capacity() + opts_.capacity() * sizeof(std::uint32_t) +
           first_.capacity() * sizeof(std::uint32_t);
}

struct Pinyin::Private {
    std::unique_ptr<icu::Transliterator> hanLatin;
    QHash<char32_t, std::vector<std::string>> known;
    QHash<char32_t, std::vector<std::string>> other;
};

Pinyin::Pinyin() : d_(std::make_unique<Private>()) {
    UErrorCode status = U_ZERO_ERROR;
    d_->hanLatin.reset(icu::Transliterator::createInstance(icu::UnicodeString(u"Han-Latin"),
                                                           UTRANS_FORWARD, status));
    if (U_FAILURE(status)) d_->hanLatin.reset();
    for (const auto& e : OtherReadings) {
        std::vector<std::string>& list = d_->other[e.c];
        std::string word;
        for (const char* p = e.readings;; ++p) {
            if (*p == ' ' || *p == 0) {
                addUnique(list, word);
                word.clear();
                if (!*p) break;
            } else {
                word += *p;
            }
        }
    }
}

Pinyin::~Pinyin() = default;

bool Pinyin::available() const {
    return d_->hanLatin != nullptr;
}

std::vector<std::string> Pinyin::readings(char32_t c) {
    auto it = d_->known.constFind(c);
    if (it != d_->known.constEnd()) return *it;

    std::vector<std::string> out;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    if (U_SUCCESS(status) && script == USCRIPT_HAN) {
        if (d_->hanLatin) {
            icu::UnicodeString s{static_cast<UChar32>(c)};
            d_->hanLatin->transliterate(s);
            addToneless(out, QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length()));
        }
        for (const std::string& r : d_->other.value(c))
            addUnique(out, r);
    } else {
        // Full-width and other compatibility forms of Latin letters and digits
        // count as the plain ones: "ＥＭＳ" is typed as "ems".
        const QString folded =
            QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC).toLower();
        if (folded.size() == 1) {
            const char16_t u = folded.at(0).unicode();
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) out.emplace_back(1, char(u));
        }
    }
    d_->known.insert(c, out);
    return out;
}

Spelling Pinyin::spell(const QString& text) {
    Spelling s;
    const QList<uint> chars = text.toUcs4();
    s.first_.reserve(chars.size() + 1);
    for (const uint c : chars) {
        for (const std::string& r : readings(c)) {
            const std::size_t len = std::min<std::size_t>(r.size(), 0xff);
            s.opts_.push_back(std::uint32_t(s.pool_.size() << 8 | len));
            s.pool_.append(r, 0, len);
        }
        s.first_.push_back(std::uint32_t(s.opts_.size()));
    }
    s.pool_.shrink_to_fit();
    s.opts_.shrink_to_fit();
    return s;
}

} // namespace rd::find

/*
 * Connects HTML pages to menu commands and builds the help panel shown in them. A link whose
 * address contains the mark ends in a four-digit code, which a sorted table turns into a command
 * name; links whose command cannot run are replaced by their bare content. The panel is assembled
 * as table rows from escaped values and then put in place of the content of one element of the
 * page. The page functions work on text with regular expressions and return a new string, leaving
 * the input as it was.
 */
#include "foundation/session/navigator.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace foundation {

namespace {

const QString kLinkMark = QStringLiteral("ShowForm");

// Values go into attributes quoted with single quotes, so those are escaped as well.
QString escaped(const QString& text)
{
    // The apostrophe is replaced after toHtmlEscaped; the other way round, the ampersand of &#39;
    // would itself be escaped.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString titleRow(const QString& title)
{
    return QStringLiteral("<tr><td class=\"TD_Help_Title\">") + title + QStringLiteral("</td></tr>");
}

// The content is inserted as markup, here and in titleRow, so values must be escaped before they
// are passed in.
QString listRow(const QString& content)
{
    return QStringLiteral("<tr><td class=\"TD_Help_List\">") + content + QStringLiteral("</td></tr>");
}

// Splits "number|name" at the first bar and shows two characters of the name: "123|王小明" gives a
// link for 123 followed by (王小). Without a bar the parentheses stay empty.
QString contactLink(const QString& item, const QString& chatAddress)
{
    const QString number = item.section(QLatin1Char('|'), 0, 0).trimmed();
    const QString name = item.section(QLatin1Char('|'), 1);
    QString address = chatAddress;
    address.replace(QStringLiteral("%1"), QString::fromLatin1(QUrl::toPercentEncoding(number)));
    return QStringLiteral("<a href=\"") + escaped(address) + QStringLiteral("\"><img src=\"images/kefu.gif\" alt=\"") +
           escaped(number) + QStringLiteral("\" border=\"0\"></a><span style=\"line-height:22px;\">(") +
           escaped(name.left(2)) + QStringLiteral(")</span> ");
}

} // namespace

// Nullopt means an ordinary link, to be left alone. "ShowForm1102" gives 1102; a marked address
// without a number at its end gives 0, which has no command and so counts as one that cannot run.
std::optional<int> linkCode(const QString& address)
{
    if (!address.contains(kLinkMark))
        return std::nullopt;
    bool ok = false;
    const int code = address.right(4).toInt(&ok);
    return ok ? code : 0;
}

const QList<NavigatorCode>& navigatorCodes()
{
    static const QList<NavigatorCode> codes = [] {
        // The codes must stay in ascending order and unique, because navigatorCommand searches by
        // halving. Commands may repeat: 2203 and 4101 both open JS_SKD.
        const std::pair<int, const char*> table[] = {
            {1101, "CG_DHD"},          {1102, "CG_RKD"},      {1103, "CG_BJD"},      {1201, "CG_THD"},
            {1203, "JS_FKD"},          {1801, "CG_DD_HZB"},   {1802, "CG_DD_MXB"},   {1803, "CG_KD_HZB"},
            {1804, "CG_KD_MXB"},       {1805, "CG_JJFX"},     {1806, "CX_LSZ_CG"},   {2101, "XS_DHD"},
            {2102, "XS_XSD"},          {2201, "XS_THD"},      {2203, "JS_SKD"},      {2801, "XS_DD_HZB"},
            {2802, "XS_DD_MXB"},       {2803, "XS_KD_HZB"},   {2804, "XS_KD_MXB"},   {2805, "XS_KD_RBB"},
            {2806, "XS_SK_MXB"},       {2807, "XS_TC"},       {2808, "CX_LSZ_XS"},   {3101, "KC_DBD"},
            {3102, "KC_BSD"},          {3103, "KC_BYD"},      {3201, "KC_TJD"},      {3202, "KC_TZD"},
            {3203, "KC_PDD"},          {3801, "KC_KCBJ"},     {3802, "KC_ZJBDB"},    {3803, "KC_TZ"},
            {3804, "KC_DBMXB"},        {3805, "KC_JRMXB"},    {3806, "KC_JCMXB"},    {4101, "JS_SKD"},
            {4102, "JS_FKD"},          {4103, "JS_HXD"},      {4801, "JS_SFKHZB"},   {4802, "JS_SFKMXB"},
            {4803, "JS_SFKFXB"},       {4804, "JS_YSYFKMXB"}, {4805, "JS_YSYFKFXB"}, {5101, "JS_SRD"},
            {5102, "JS_ZCD"},          {5103, "JS_ZZD"},      {5201, "JS_FSD"},      {5202, "JS_TXD"},
            {6101, "ZW_MakeJzpz"},     {6102, "ZW_JZPZ"},     {6103, "ZW_JZ"},       {6801, "ZW_PZCX"},
            {6802, "ZW_ZZ"},           {6803, "ZW_MXZ"},      {6804, "ZW_KMYEB"},    {6805, "ZW_KMSSPHB"},
            {6806, "ZW_LRB"},          {6807, "ZW_ZCFZB"},    {7101, "FZ_XS"},       {7102, "FZ_JB"},
            {7103, "FZ_TH"},           {7201, "FZ_HY"},       {7202, "FZ_GZ"},       {7203, "FA_List"},
            {7204, "FZ_PriceManager"}, {8101, "XT_Option"},   {8102, "XT_ChangeZT"}, {8103, "XT_UpdateDB"},
            {8201, "XT_DJGS"},         {8202, "XT_InOut"},    {8203, "XT_JK"},       {8301, "XT_QX"},
            {8302, "XT_ChangePass"},   {8303, "XT_ReLogin"},  {9101, "ZL_CK"},       {9102, "ZL_YG"},
            {9201, "ZL_HYJB"},         {9202, "ZL_WLDW"},     {9301, "ZL_SPLB"},     {9302, "ZL_SPZL"},
            {9401, "ZL_KM"},           {9402, "ZL_JSFS"},     {9901, "CX_FindDJ"},   {9902, "KC_KCCX"},
            {9903, "KC_KCFX"},         {9999, "FZ_SendSMS"},
        };
        QList<NavigatorCode> list;
        for (const auto& [code, command] : table)
            list.append(NavigatorCode{code, QString::fromLatin1(command)});
        return list;
    }();
    return codes;
}

QString navigatorCommand(int code)
{
    const QList<NavigatorCode>& codes = navigatorCodes();
    // lower_bound finds the first code not below the wanted one, hence the equality test after it:
    // 1202 lands on 1203 and gives an empty string.
    const auto it = std::lower_bound(codes.cbegin(), codes.cend(), code,
                                     [](const NavigatorCode& entry, int wanted) { return entry.code < wanted; });
    return it != codes.cend() && it->code == code ? it->command : QString();
}

QStringList ShuffleList(const QString& commaList)
{
    QStringList items;
    for (const QString& item : commaList.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    QRandomGenerator* random = QRandomGenerator::global();
    // Swaps each position, from the last down, with a random one from 0 to i inclusive, so an item
    // may also stay put. The signed index lets an empty list start at -1 and skip the loop.
    for (qsizetype i = items.size() - 1; i > 0; --i)
        items.swapItemsAt(i, qsizetype(random->bounded(quint32(i + 1))));
    return items;
}

QString helpPanelHtml(const HelpPanelInput& input)
{
    QString html = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">");
    html += listRow(QStringLiteral("<a href=\"ShowForm9999\">&lt;&lt;短信群发&gt;&gt;</a>"));
    // A row the installation gave no value for would only show its title.
    const QStringList contacts = ShuffleList(input.supportContacts).mid(0, kMaxSupportContacts);
    if (input.online && !contacts.isEmpty()) {
        html += titleRow(QStringLiteral("&lt;&lt;在线客服&gt;&gt;"));
        QString links;
        for (const QString& item : contacts)
            links += contactLink(item, input.chatAddress);
        html += listRow(links);
    }
    if (!input.web.trimmed().isEmpty()) {
        html += titleRow(QStringLiteral("&lt;&lt;公司网站&gt;&gt;"));
        html += listRow(QStringLiteral("<a href=\"http://") + escaped(input.web) +
                        QStringLiteral("\" target=\"_blank\">") + escaped(input.web) + QStringLiteral("</a>"));
    }
    // Only the first of several numbers separated by "、" is shown.
    const QString phone = input.phone.section(QStringLiteral("、"), 0, 0).trimmed();
    if (!phone.isEmpty()) {
        html += titleRow(QStringLiteral("&lt;&lt;联系电话&gt;&gt;"));
        html += listRow(escaped(phone));
    }
    html += QStringLiteral("</table>");
    // Double quotes inside values are already entities, so this changes only the quotes of the
    // markup itself.
    html.replace(QLatin1Char('"'), QLatin1Char('\''));
    return html;
}

// Only links in the given text are judged; a panel injected afterwards keeps its ShowForm9999
// link.
QString disableCommandLinks(const QString& pageHtml, const std::function<bool(const QString& command)>& runs)
{
    static const QRegularExpression anchor(
        QStringLiteral("<a\\b[^>]*\\bhref\\s*=\\s*([\"']?)([^\"'\\s>]*)\\1[^>]*>(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString html;
    // Marks how far the page has been copied. Links that stay are not copied on their own but go
    // along with the next stretch or the final remainder.
    qsizetype done = 0;
    for (auto it = anchor.globalMatch(pageHtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<int> code = linkCode(m.captured(2));
        if (!code)
            continue;
        const QString command = navigatorCommand(*code);
        if (!command.isEmpty() && runs(command))
            continue;
        html += pageHtml.mid(done, m.capturedStart(0) - done);
        html += QStringLiteral("<span class=\"Disabled\">") + m.captured(3) + QStringLiteral("</span>");
        done = m.capturedEnd(0);
    }
    return html + pageHtml.mid(done);
}

QString injectHelpPanel(const QString& pageHtml, const QString& panelHtml)
{
    // Accepts the id quoted either way or bare; the lookahead after it rejects a longer id that
    // merely starts the same.
    static const QRegularExpression start(
        QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*\\bid\\s*=\\s*([\"']?)%1\\2(?=[\\s/>])[^>]*>")
            .arg(kHelpPanelElementId),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opening = start.match(pageHtml);
    if (!opening.hasMatch())
        return pageHtml;

    // The element ends at the end tag that balances its start tag; same-named elements may nest.
    const QString tag = opening.captured(1);
    const QRegularExpression sameTag(QStringLiteral("<(/?)%1(?=[\\s/>])[^>]*>").arg(tag),
                                     QRegularExpression::CaseInsensitiveOption);
    const qsizetype contentStart = opening.capturedEnd(0);
    // Starts at 1 for the element already open. With one nested pair inside, the depth runs 1, 2,
    // 1, 0, and the panel replaces everything up to that last end tag.
    int depth = 1;
    for (auto it = sameTag.globalMatch(pageHtml, contentStart); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        if (!closing && m.captured(0).endsWith(QStringLiteral("/>")))
            continue;
        depth += closing ? -1 : 1;
        if (depth == 0)
            return pageHtml.left(contentStart) + panelHtml + pageHtml.mid(m.capturedStart(0));
    }
    // No balancing end tag was found, so the page is returned unchanged instead of being cut at a
    // guess.
    return pageHtml;
}

} // namespace foundation

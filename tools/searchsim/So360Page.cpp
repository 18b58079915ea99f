/*
 * Builds the 360 Search result page for one keyword as a single UTF-8 string. The page holds the
 * head with style and an id script, the header form and tabs, then either a no-result notice or
 * the result list with pager, and finally related searches and a footer. The Prng is seeded from
 * the keyword plus a fixed suffix, so a keyword yields the same bytes in every run. Hex values are
 * drawn in page order: the two script ids first, then two per item. Adding a draw earlier
 * therefore changes every later value.
 */
#include "So360Page.h"

#include "Html.h"
#include "Prng.h"
#include "Url.h"

namespace searchsim {
namespace {

const char kStyle[] =
    "<style>\n"
    "body{margin:0;font:13px/1.5 arial,sans-serif;color:#333}a{color:#20c}em{color:#c00;font-style:normal}\n"
    "#header{height:58px;border-bottom:1px solid #e5e5e5}#header .inner{padding:12px 0 0 20px}\n"
    "#logo{float:left;margin-right:20px}#keyword{width:480px;height:30px;font-size:16px;border:1px solid #ccc}\n"
    "#su{width:90px;height:34px;background:#19b955;color:#fff;border:0;font-size:15px}\n"
    "#tabs{padding-left:148px;height:36px;line-height:36px}#tabs li{display:inline-block;margin-right:18px}#tabs .cur a{color:#19b955;font-weight:700}\n"
    "#container{padding-left:148px;overflow:hidden}#main{width:560px;float:left}#side{width:300px;float:left;margin-left:40px}\n"
    ".nums{color:#999;margin:8px 0 12px}ul{margin:0;padding:0;list-style:none}\n"
    ".res-list{margin-bottom:22px}.res-title{font-size:16px;font-weight:400;margin:0 0 3px}\n"
    ".res-desc{margin:0}.res-linkinfo{color:#008000;margin:2px 0 0}.res-linkinfo cite{font-style:normal}\n"
    ".res-linkinfo .m{color:#666;margin-left:8px}.res-sitelink li{display:inline-block;width:45%;margin-top:4px}\n"
    "#page a,#page strong{display:inline-block;padding:3px 9px;margin-right:6px;border:1px solid #e5e5e5}\n"
    "#footer{clear:both;text-align:center;color:#999;padding:20px 0}\n"
    "</style>\n";

// Index 0 is checked first, so a lone result gets only id="first". With three results the ids run
// first, none, last.
std::string Item(const std::string& keyword, const So360Result& result, size_t index, size_t count, Prng& prng)
{
    std::string opening = "<li class=\"res-list\">";
    if (index == 0)
        opening = "<li id=\"first\" class=\"res-list\">";
    else if (index + 1 == count)
        opening = "<li id=\"last\" class=\"res-list\">";
    // data-res carries the 1-based position and 12 hex digits. The cite shows DisplayAddress of
    // the target, not the target itself.
    std::string out = opening + "<h3 class=\"res-title \"><a href=\"" + UrlAttr(result.target) +
                      "\" rel=\"noopener\" target=\"_blank\" data-res='{\"pos\":" + std::to_string(index + 1) +
                      ",\"m\":\"" + prng.Hex(12) + "\"}'>" + Highlight(result.title, keyword) + "</a></h3>"
                      "<p class=\"res-desc\">" + Highlight(result.snippet, keyword) + "</p>"
                      "<p class=\"res-linkinfo\"><cite>" + EscapeHtml(DisplayAddress(result.target)) + "</cite>";
    // The date follows the address after a non-breaking space only when it is set.
    if (!result.date.empty())
        out += "&nbsp;" + result.date;
    // The snapshot span draws 24 more hex digits, the item's second draw.
    out += "<span class=\"m\" data-url=\"" + UrlAttr(result.target) + "\" data-m=\"" + prng.Hex(24) + "\">快照</span></p>";
    // Sitelinks form a nested list inside the item, after the address line.
    if (!result.sitelinks.empty()) {
        out += "<div class=\"res-sitelink\"><ul>";
        for (const SiteLink& link : result.sitelinks)
            out += "<li><a href=\"" + UrlAttr(link.url) + "\" target=\"_blank\">" + EscapeHtml(link.title) + "</a></li>";
        out += "</ul></div>";
    }
    return out + "</li>\n";
}

// Each tab joins a fixed host and path with the already-encoded keyword and a fixed src parameter;
// the current tab has no link.
std::string Tabs(const std::string& encoded)
{
    static const char* const kTabs[][2] = {{"news.so.com/ns?q=", "新闻"},  {"wenda.so.com/search/?q=", "问答"},
                                           {"video.so.com/v?q=", "视频"},  {"image.so.com/i?q=", "图片"},
                                           {"music.so.com/s?q=", "音乐"},  {"ditu.so.com/?k=", "地图"},
                                           {"baike.so.com/search/?q=", "百科"}};
    std::string out = "<div id=\"tabs-wrap\"><div id=\"tabs\"><ul><li class=\"cur\"><a>网页</a></li>";
    for (const auto& tab : kTabs)
        out += std::string("<li><a href=\"http://") + tab[0] + encoded + "&src=tab_www\">" + tab[1] + "</a></li>";
    return out + "</ul></div></div>\n";
}

} // namespace

std::string So360Page(const Scenario& scenario, const std::string& keyword)
{
    Prng prng(keyword + "#360");
    const std::string encoded = PercentEncode(keyword);
    // A keyword that was never scripted counts as zero results and gets the no-result notice.
    const std::vector<So360Result>* results = scenario.Find360Keyword(keyword);
    const size_t count = results ? results->size() : 0;

    // The keyword is HTML-escaped in the title and the input, and percent-encoded in the script
    // and the links.
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                       "<title>" + EscapeHtml(keyword) + "_360搜索</title>\n" + kStyle +
                       "<script>var So={comm:{src:\"srp\",q:\"" + encoded + "\",pq:\"" + encoded + "\",guid:\"" +
                       prng.Hex(32) + "\",ssid:\"" + prng.Hex(32) + "\",abv:\"\",ls:\"\"}};</script>\n</head>\n"
                       "<body class=\"theme-default\">\n"
                       "<div id=\"header\"><div class=\"inner\"><a id=\"logo\" href=\"http://www.so.com/\" title=\"360搜索\">"
                       "<img src=\"http://p0.qhimg.com/t01d7f9c3e7fd8da7b7.png\" alt=\"360搜索\" width=\"108\" height=\"36\"></a>"
                       "<form id=\"search-form\" action=\"/s\" method=\"get\"><input type=\"hidden\" name=\"ie\" value=\"utf-8\">"
                       "<input type=\"hidden\" name=\"src\" value=\"srp\"><span id=\"input-container\">"
                       "<input type=\"text\" autocomplete=\"off\" name=\"q\" value=\"" + EscapeHtml(keyword) + "\" id=\"keyword\">"
                       "</span><input type=\"submit\" id=\"su\" value=\"搜一下\"></form></div></div>\n" +
                       Tabs(encoded) + "<div id=\"container\"><div id=\"main\">\n";
    if (count == 0) {
        page += "<div id=\"no-result\"><p>抱歉，未找到和<em>“" + EscapeHtml(keyword) + "”</em>相关的网页。</p>"
                "<p>建议您：检查输入是否正确，或简化查询词。</p></div>\n";
    } else {
        // The result count is deterministic: three results with a hash remainder of 1234567 give
        // 1237567, printed with thousands grouping.
        page += "<p class=\"nums\">找到相关结果约" + GroupThousands(count * 1000 + StableHash(keyword) % 5000000) + "个</p>\n"
                "<ul class=\"result\">\n";
        for (size_t i = 0; i < count; ++i)
            page += Item(keyword, (*results)[i], i, count, prng);
        page += "</ul>\n<div id=\"page\"><strong>1</strong>";
        // Links to pages 2 to 10 are listed whatever the count. So360 routing reads only q, so
        // each of these links returns this same first page.
        for (int n = 2; n <= 10; ++n)
            page += "<a href=\"/s?q=" + encoded + "&pn=" + std::to_string(n) + "&src=srp&fr=none\">" + std::to_string(n) + "</a>";
        page += "<a id=\"snext\" href=\"/s?q=" + encoded + "&pn=2&src=srp&fr=none\">下一页&gt;</a></div>\n";
    }
    page += "</div>\n<div id=\"side\"><div class=\"related\"><h3>相关搜索</h3><ul>";
    // Four related searches append a fixed suffix to the raw keyword; they are shown even when
    // nothing was found.
    for (const char* suffix : {"价格", "哪里好", "多少钱", "医院"})
        page += "<li><a href=\"/s?q=" + PercentEncode(keyword + suffix) + "&src=related\">" + EscapeHtml(keyword + suffix) + "</a></li>";
    page += "</ul></div></div>\n</div>\n"
            "<div id=\"footer\"><p>&copy;360.CN 奇虎360旗下搜索服务 京ICP证080047号</p></div>\n"
            "</body>\n</html>\n";
    return page;
}

} // namespace searchsim

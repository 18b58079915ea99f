/*
 * Builds the HTML of a news article page for a simulated media site and returns it in the page's
 * charset. The page is written once as UTF-8 text, with every page field escaped. GBK pages are
 * then re-encoded through the codepage helpers. The meta description comes from the first
 * paragraph, and the editor name comes from a Prng seeded with the title, so the same page always
 * gives the same bytes.
 */
#include "MediaPage.h"

#include "Html.h"
#include "Prng.h"

#include "CodePage.h"

#include <algorithm>

namespace searchsim {
namespace {

std::string Description(const MediaPage& page)
{
    // A page without paragraphs uses its title as the description.
    if (page.paragraphs.empty())
        return page.title;
    const std::string& first = page.paragraphs.front();
    size_t cut = std::min<size_t>(first.size(), 180);
    // The 180-byte cut steps back off UTF-8 continuation bytes. A paragraph of 3-byte characters
    // cuts cleanly after 60 characters, and a shorter paragraph is kept whole because cut then
    // equals its size.
    while (cut > 0 && cut < first.size() && (static_cast<unsigned char>(first[cut]) & 0xC0) == 0x80)
        --cut;
    return first.substr(0, cut);
}

std::string Html(const MediaPage& page)
{
    static const char* const kEditors[] = {"王磊", "李静", "张敏", "刘洋", "陈晨", "赵雪"};
    // Seeding from the title makes the choice among the six editor names the same on every request
    // for that page.
    Prng prng(page.title);
    const std::string site = EscapeHtml(page.site);
    const std::string charsetMeta =
        page.charset == Charset::Utf8 ? "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
                                      : "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=7\" />\n";
    std::string html =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n" + charsetMeta +
        "<title>" + EscapeHtml(page.title) + "</title>\n"
        "<meta name=\"keywords\" content=\"" + site + "\" />\n"
        "<meta name=\"description\" content=\"" + EscapeHtml(Description(page)) + "\" />\n"
        "<link href=\"/css/article.css\" rel=\"stylesheet\" type=\"text/css\" />\n"
        "<script type=\"text/javascript\" src=\"/js/jquery-1.7.2.min.js\"></script>\n"
        "</head>\n<body>\n"
        "<div class=\"topbar\"><div class=\"w1000\"><span class=\"fl\">欢迎访问" + site + "！</span>"
        "<span class=\"fr\"><a href=\"/\">设为首页</a> | <a href=\"/\">加入收藏</a></span></div></div>\n"
        "<div class=\"header w1000\"><div class=\"logo\"><a href=\"/\"><img src=\"/images/logo.gif\" alt=\"" + site +
        "\" /></a></div><ul class=\"nav\"><li><a href=\"/\">首页</a></li><li><a href=\"/news/\">新闻</a></li>"
        "<li><a href=\"/health/\">健康</a></li><li><a href=\"/life/\">生活</a></li><li><a href=\"/bbs/\">社区</a></li></ul></div>\n"
        "<div class=\"crumb w1000\">您现在的位置：<a href=\"/\">首页</a> &gt; <a href=\"/health/\">健康</a> &gt; 正文</div>\n"
        "<div class=\"main w1000\"><div class=\"article\">\n"
        "<h1>" + EscapeHtml(page.title) + "</h1>\n"
        "<div class=\"info\"><span class=\"time\">" + EscapeHtml(page.date) + "</span>"
        "<span class=\"source\">来源：" + site + "</span>"
        "<span class=\"editor\">责任编辑：" + kEditors[prng.Below(std::size(kEditors))] + "</span></div>\n"
        "<div class=\"content\" id=\"article_content\">\n";
    // Each paragraph becomes one escaped <p>, in order; any markup inside the paragraph text shows
    // up as literal text.
    for (const std::string& paragraph : page.paragraphs)
        html += "<p>" + EscapeHtml(paragraph) + "</p>\n";
    html += "</div>\n<div class=\"share\">分享到：<a href=\"javascript:;\" class=\"weibo\">新浪微博</a>"
            "<a href=\"javascript:;\" class=\"qzone\">QQ空间</a><a href=\"javascript:;\" class=\"renren\">人人网</a></div>\n"
            "</div></div>\n"
            "<div class=\"footer w1000\"><p><a href=\"/about/\">关于我们</a> | <a href=\"/contact/\">联系我们</a> | "
            "<a href=\"/ad/\">广告服务</a> | <a href=\"/map/\">网站地图</a></p>"
            "<p>Copyright " + site + " All Rights Reserved 版权所有</p></div>\n"
            "</body>\n</html>\n";
    return html;
}

} // namespace

std::string MediaPageBytes(const MediaPage& page)
{
    std::string html = Html(page);
    // Because the page is built as UTF-8 first, every charset shares one template. Only GBK pages
    // pass through the wide-string conversion, and any other charset is returned as UTF-8.
    if (page.charset == Charset::Gbk)
        return codepage::WideToAnsi(codepage::Utf8ToWide(html));
    return html;
}

} // namespace searchsim

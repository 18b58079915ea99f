/*
 * Builds the HTML of simulated search result pages from a Scenario. KeywordPage gives the
 * div-based layout for a keyword. RankedPage gives the table-based layout for one page of ranked
 * results at an offset. InclusionPage gives a table-based page for an inurl: query that shows one
 * indexed entry or the nothing-found notice. Each builds a Query from its text, then joins the
 * head, top bar, left column, optional right column and bottom in that order. The helpers draw
 * cache-link, thumbnail and click text from the Query's Prng. Only the keyword and ranked pages
 * are padded to the scenario's minimum size.
 */
#include "BaiduPages.h"

#include "Html.h"
#include "BaiduChrome.h"
#include "Prng.h"
#include "Url.h"

#include <algorithm>

namespace searchsim {
namespace {

// What every page of one query shares.
struct Query {
    // Held by reference, so a Query must not outlive the Scenario it was built from.
    const Scenario& scenario;
    std::string keyword; // as typed, UTF-8
    // Encoded once and reused in every link, tab and script variable of the page.
    std::string encoded; // as it stands in links
    std::string qid;
    // Built from the query text and shared by every helper of one page. Each draw moves it on, so
    // a helper that draws more or less changes the random text elsewhere on the page.
    Prng prng;

    Query(const Scenario& s, const std::string& text)
        : scenario(s), keyword(text), encoded(PercentEncode(text)), prng(text)
    {
        // Drawn in the constructor, before any helper runs. The same qid then appears in the head
        // script, the tools ids and every cache link.
        qid = prng.Hex(16);
    }
};

std::string ResultCountText(const Query& query, size_t shown)
{
    // A page with nothing to show states zero rather than a made-up total.
    if (shown == 0)
        return "百度为您找到相关结果约0个";
    // The total is shown × 1000 plus the keyword's StableHash mod 9000000, then grouped. Example:
    // 10 results shown and a hash remainder of 123456 give 10000 + 123456 = 133456 before
    // grouping.
    return "百度为您找到相关结果约" + GroupThousands(shown * 1000 + StableHash(query.keyword) % 9000000) + "个";
}

std::string SearchTabs(const Query& query)
{
    // Both layouts share this tab row. The web tab is plain bold text, and every other tab links
    // with the already encoded query.
    const std::string& q = query.encoded;
    return "<div class=\"s_tab\" id=\"s_tab\"><b>网页</b>"
           "<a href=\"http://news.baidu.com/ns?cl=2&rn=20&tn=news&word=" + q + "\" wdfield=\"word\">新闻</a>"
           "<a href=\"http://tieba.baidu.com/f?kw=" + q + "&fr=wwwt\" wdfield=\"kw\">贴吧</a>"
           "<a href=\"http://zhidao.baidu.com/q?ct=17&pn=0&tn=ikaslist&rn=10&word=" + q + "&fr=wwwt\" wdfield=\"word\">知道</a>"
           "<a href=\"http://music.baidu.com/search?fr=ps&key=" + q + "\" wdfield=\"key\">音乐</a>"
           "<a href=\"http://image.baidu.com/i?tn=baiduimage&ps=1&ct=201326592&lm=-1&cl=2&nc=1&word=" + q + "\" wdfield=\"word\">图片</a>"
           "<a href=\"http://v.baidu.com/v?ct=301989888&rn=20&pn=0&db=0&s=25&word=" + q + "\" wdfield=\"word\">视频</a>"
           "<a href=\"http://map.baidu.com/m?word=" + q + "&fr=ps01000\" wdfield=\"word\">地图</a>"
           "<a href=\"http://wenku.baidu.com/search?word=" + q + "&lm=0&od=0\" wdfield=\"word\">文库</a>"
           "<a href=\"http://www.baidu.com/more/\">更多»</a></div>\n";
}

std::string RelatedSearches(const Query& query)
{
    static const char* const kSuffixes[] = {"价格", "哪家好", "多少钱", "费用", "医院", "过程", "注意事项", "图片", "效果"};
    std::string out = "<div id=\"rs\"><div class=\"tt\">相关搜索</div><table cellpadding=\"0\"><tr>";
    for (size_t i = 0; i < std::size(kSuffixes); ++i) {
        // A new table row starts before every third suggestion, so the nine suffixes make three
        // rows of three.
        if (i > 0 && i % 3 == 0)
            out += "</tr><tr>";
        // A suggestion is the raw keyword plus a suffix. It is percent-encoded for the href and
        // HTML-escaped for the text, and rsf runs 100 to 108 and rsp 0 to 8 by position.
        const std::string related = query.keyword + kSuffixes[i];
        out += "<th><a href=\"/s?wd=" + PercentEncode(related) + "&rsf=" + std::to_string(100 + i) +
               "&rsp=" + std::to_string(i) + "\">" + EscapeHtml(related) + "</a></th><td></td>";
    }
    return out + "</tr></table></div>\n";
}

std::string PageLink(const Query& query, int pageIndex, const std::string& inner, const char* cssClass = nullptr)
{
    // pn is the result offset at ten per page. Example: page index 2 links with pn=20.
    std::string out = "<a href=\"/s?wd=" + query.encoded + "&pn=" + std::to_string(pageIndex * 10) +
                      "&oq=" + query.encoded + "&ie=utf-8&usm=1&rsv_page=1\"";
    // A null cssClass leaves out the class attribute altogether.
    if (cssClass)
        out += std::string(" class=\"") + cssClass + "\"";
    return out + ">" + inner + "</a>";
}

std::string Pager(const Query& query, int current, int pages)
{
    // Zero or one page gets no pager markup at all.
    if (pages <= 1)
        return {};
    std::string out;
    // The previous link appears only after the first page, and the next link only before the last.
    if (current > 0)
        out += PageLink(query, current - 1, "&lt;上一页", "n");
    for (int i = 0; i < pages; ++i) {
        const std::string number = "<span class=\"pc\">" + std::to_string(i + 1) + "</span>";
        // The current page is a strong element with no link, and every other number links to its
        // page. Example: current 1 of 3 gives the previous link, a link to 1, a strong 2, a link
        // to 3 and the next link.
        out += i == current ? "<strong><span class=\"fk fk_cur\"><i class=\"c-icon c-icon-bear-p\"></i></span>" + number + "</strong>"
                            : PageLink(query, i, "<span class=\"fk\"><i class=\"c-icon c-icon-bear-pn\"></i></span>" + number);
    }
    if (current + 1 < pages)
        out += PageLink(query, current + 1, "下一页&gt;", "n");
    return out;
}

std::string NothingFound(const std::string& shownQuery)
{
    // The query is shown escaped inside em, exactly as passed. The inclusion page passes its
    // inurl: text.
    return "<div class=\"nors\"><p>很抱歉，没有找到与<span style=\"font-family:宋体\">“</span><em>" + EscapeHtml(shownQuery) +
           "</em><span style=\"font-family:宋体\">”</span>相关的网页。</p>"
           "<div class=\"tip_head\">温馨提示：</div><ul>"
           "<li>请检查您的输入是否正确</li>"
           "<li>如网页未收录或者新站未收录，请<a href=\"http://zhanzhang.baidu.com/sitesubmit/index\" target=\"_blank\">提交网址</a>给我们</li>"
           "<li>如有任何意见或建议，请及时<a href=\"http://qingting.baidu.com/index\" target=\"_blank\">反馈给我们</a></li>"
           "</ul></div>\n";
}

std::string Display(const NaturalResult& result)
{
    // A result with no display URL of its own shows the address DisplayAddress derives from its
    // target.
    return result.displayUrl.empty() ? DisplayAddress(result.target) : result.displayUrl;
}

std::string Display(const Promotion& promotion)
{
    // A promotion with no display URL falls back to the bare host of its target.
    return promotion.displayUrl.empty() ? HostOf(promotion.target) : promotion.displayUrl;
}

std::string Thumbnail(Prng& prng)
{
    // Draws three values from the generator, so a result with an image changes the random text of
    // what is drawn after it.
    return "<img class=\"c-img c-img6\" src=\"http://t" + std::to_string(1 + prng.Below(3)) + ".baidu.com/it/u=" +
           std::to_string(prng.Next() % 4000000000ULL) + "," + std::to_string(prng.Next() % 4000000000ULL) +
           "&fm=20\" width=\"96\" height=\"75\">";
}

std::string CacheLink(Query& query, int rank, const char* cssClass)
{
    // Takes a non-const Query because each link draws 40 + 16 + 24 = 80 hex digits from its
    // generator. p1 carries the rank.
    return "<a href=\"http://cache.baiducontent.com/c?m=9d78d513d9" + query.prng.Hex(40) + "&p=" + query.prng.Hex(16) +
           "&newp=" + query.prng.Hex(24) + "&user=baidu&fm=sc&query=" + query.encoded + "&qid=" + query.qid +
           "&p1=" + std::to_string(rank) + "\" target=\"_blank\" class=\"" + cssClass + "\">百度快照</a>";
}

// ---- keyword page (div blocks) ----

std::string ModernHead(const Query& query, size_t shown, bool rightSide)
{
    // curResultNum and rightResultExist repeat what the body will show, so callers work out shown
    // and rightSide before building anything. serverTime is a fixed base plus the keyword's hash
    // mod 100000, so it differs between keywords.
    return "<!DOCTYPE html>\n<!--STATUS OK-->\n<html>\n<head>\n"
           "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\n"
           "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=Edge\">\n"
           "<meta content=\"always\" name=\"referrer\">\n"
           "<link rel=\"search\" type=\"application/opensearchdescription+xml\" href=\"/content-search.xml\" title=\"百度搜索\">\n"
           "<title>" + EscapeHtml(query.keyword) + "_百度搜索</title>\n" +
           std::string(kModernResultCss) +
           "<script>var bds={se:{},su:{urdata:[],urSendClick:function(){}},util:{},use:{},comm:{domain:\"http://www.baidu.com\","
           "ubsurl:\"http://sclick.baidu.com/w.gif\",tn:\"baidu\",queryEnc:\"" + query.encoded + "\",queryId:\"" + query.qid +
           "\",inter:\"\",templateName:\"baidu\",sugHost:\"http://suggestion.baidu.com/su\",query:{},qid:\"" + query.qid +
           "\",cid:\"0\",sid:\"1442_5225_5224_4261_5380_4759_5370\",stoken:\"\",serverTime:\"" +
           std::to_string(1394170000 + StableHash(query.keyword) % 100000) + "\",user:\"\",username:\"\",loginAction:[],"
           "curResultNum:\"" + std::to_string(shown) + "\",rightResultExist:" + (rightSide ? "true" : "false") +
           ",protectNum:0,zxlNum:0,pageNum:1,pageSize:\"\",newindex:0,async:1,maxPreloadThread:5,maxPreloadTimes:10,"
           "preloadMouseMoveDistance:5,switchAddMask:false,isDebug:false,ishome:0}};</script>\n"
           "</head>\n";
}

std::string ModernTop(const Query& query, const std::string& trail)
{
    const std::string& kw = query.keyword;
    // The search box holds the escaped keyword. trail goes into the nums bar unescaped, so callers
    // pass text that is already fit for HTML, as ResultCountText produces.
    return "<body link=\"#0000cc\">\n<div id=\"wrapper\" class=\"wrapper_l\">\n"
           "<div id=\"head\"><div class=\"head_wrapper\"><div class=\"s_form\"><div class=\"s_form_wrapper\">"
           "<a href=\"/\" id=\"result_logo\" onmousedown=\"return c({'fm':'tab','tab':'logo'})\">"
           "<img src=\"http://www.baidu.com/img/baidu_jgylogo3.gif\" alt=\"到百度首页\" title=\"到百度首页\"></a>"
           "<form id=\"form\" name=\"f\" action=\"/s\" class=\"fm\">"
           "<input type=\"hidden\" name=\"ie\" value=\"utf-8\"><input type=\"hidden\" name=\"f\" value=\"8\">"
           "<input type=\"hidden\" name=\"rsv_bp\" value=\"1\"><input type=\"hidden\" name=\"tn\" value=\"baidu\">"
           "<span class=\"bg s_ipt_wr\"><input id=\"kw\" name=\"wd\" class=\"s_ipt\" value=\"" + EscapeHtml(kw) +
           "\" maxlength=\"255\" autocomplete=\"off\"></span>"
           "<span class=\"bg s_btn_wr\"><input type=\"submit\" id=\"su\" value=\"百度一下\" class=\"bg s_btn\"></span>"
           "</form></div></div>"
           "<div id=\"u\"><a href=\"http://www.baidu.com/gaoji/preferences.html\" name=\"tj_settingicon\" id=\"pf\">设置</a>"
           "<a href=\"https://passport.baidu.com/v2/?login&tpl=mn&u=http%3A%2F%2Fwww.baidu.com%2F\" name=\"tj_login\" id=\"lb\">登录</a>"
           "</div></div></div>\n" +
           SearchTabs(query) +
           "<div id=\"wrapper_wrapper\">\n<div id=\"container\" class=\"container_l\">\n"
           "<div class=\"head_nums_cont_outer OP_LOG\"><div class=\"head_nums_cont_inner\"><div class=\"nums\">" + trail +
           "</div></div></div>\n";
}

std::string ModernPromotionTop(Query& query, const Promotion& promotion, size_t index, TopMarkup markup)
{
    // Block numbers count from 1. Example: index 0 gives id 3001 or 4001 and click key ec_pos_01,
    // and index 9 gives ec_pos_010, whose last two characters are still 10.
    const std::string n = std::to_string(index + 1);
    // The href goes through the scenario's PromotionLink, while the shown address comes from the
    // promotion's own display URL or host.
    const std::string link = UrlAttr(query.scenario.PromotionLink(promotion.target));
    // The click key ends in the block's place; readers take its last two characters.
    const std::string click = "ec_pos_0" + n;
    // EcFirst gives the h3 and ec_url markup with ids 300n. Any other TopMarkup value gives the
    // EC_title and EC_showurl markup with ids 400n.
    if (markup == TopMarkup::EcFirst) {
        return "<div id=\"300" + n + "\" class=\"EC_result ec_pp_f ec_pp_top ec_first\" data-click=\"" + click + "\">"
               "<h3 class=\"t ec_nowrap EC_PP\"><a href=\"" + link + "\" target=\"_blank\"><font size=\"3\">" +
               Highlight(promotion.title, query.keyword) + "</font></a></h3>"
               "<div class=\"ec_desc ec_font_small\">" + Highlight(promotion.snippet, query.keyword) + "</div>"
               "<div class=\"ec_meta\"><span class=\"ec_url\">" + EscapeHtml(Display(promotion)) +
               "</span>&nbsp;<span class=\"ec_tuiguang ec_tuiguang_pplink\">推广</span></div></div>\n";
    }
    return "<div id=\"400" + n + "\" class=\"EC_mr15 EC_ppim_top ec_pp_f EC_result\" data-click=\"" + click + "\">"
           "<a class=\"EC_title\" href=\"" + link + "\" target=\"_blank\"><font size=\"3\">" +
           Highlight(promotion.title, query.keyword) + "</font></a>"
           "<p class=\"EC_desc\">" + Highlight(promotion.snippet, query.keyword) + "</p>"
           "<p class=\"EC_showurl\"><span>" + EscapeHtml(Display(promotion)) +
           "</span>&nbsp;<font class=\"EC_gw\">推广</font></p></div>\n";
}

std::string RightPromotion(const Query& query, const Promotion& promotion, size_t index)
{
    // Right-column ids count from 0 (bdfs0, bdfs1, …), unlike top blocks, which count from 1.
    return "<div class=\"EC_result EC_im EC_fr EC_PP  EC_idea1017 \" id=\"bdfs" + std::to_string(index) + "\">"
           "<a href=\"" + UrlAttr(query.scenario.PromotionLink(promotion.target)) + "\" target=\"_blank\" class=\"EC_t\">"
           "<font size=\"3\">" + Highlight(promotion.title, query.keyword) + "</font></a><br>"
           "<font size=\"-1\" class=\"EC_body\">" + Highlight(promotion.snippet, query.keyword) + "</font><br>"
           "<font class=\"EC_url\">" + EscapeHtml(Display(promotion)) + "</font></div>\n";
}

std::string RightColumn(const Query& query, const std::vector<Promotion>& right)
{
    // An empty list gives nothing, not even the container. KeywordPage also leaves out its
    // content_right wrapper in that case.
    if (right.empty())
        return {};
    std::string out = "<div id=\"ec_im_container\"><div class=\"ec_im_title\">推广链接</div>";
    for (size_t i = 0; i < right.size(); ++i)
        out += RightPromotion(query, right[i], i);
    return out + "<div class=\"ec_im_more\"><a href=\"http://e.baidu.com/?refer=888\" target=\"_blank\">我也要出现在这里</a></div></div>\n";
}

std::string ModernAddressLine(Query& query, const NaturalResult& result, int rank)
{
    std::string address = EscapeHtml(Display(result));
    // The date follows the escaped address after a non-breaking space and is inserted as stored.
    if (!result.date.empty())
        address += "&nbsp;" + result.date;
    // NestedSpan wraps the address in an inner c-showurl-host span. Any other DisplayMarkup value
    // leaves it bare, followed by a non-breaking space.
    const std::string shown = result.display == DisplayMarkup::NestedSpan
                                  ? "<span class=\"c-showurl-host\">" + address + "</span>"
                                  : address + "&nbsp;";
    // The tools id joins qid and rank, so results with distinct ranks get distinct ids on one
    // page. The cache link here draws from the generator.
    return "<div class=\"f13\"><span class=\"c-showurl\">" + shown + "</span>"
           "<div class=\"c-tools\" id=\"tools_" + query.qid + "_" + std::to_string(rank) + "\">"
           "<a class=\"c-tip-icon\"><i class=\"c-icon c-icon-triangle-down-g\"></i></a></div>"
           "&nbsp;-&nbsp;" + CacheLink(query, rank, "m") + "</div>";
}

std::string ModernAbstract(const Query& query, const NaturalResult& result)
{
    std::string out = "<div class=\"c-abstract\">";
    // ChineseDate builds the date prefix shown before the snippet. An empty return leaves the
    // abstract without one.
    if (const std::string when = ChineseDate(result.date); !when.empty())
        out += "<span class=\" newTimeFactor_before_abs m\">" + when + "&nbsp;-&nbsp;</span>";
    return out + Highlight(result.snippet, query.keyword) + "</div>";
}

std::string ModernNatural(Query& query, const NaturalResult& result, int rank)
{
    // rank is 1-based and serves as the element id and as the p5 click value.
    const std::string n = std::to_string(rank);
    const std::string link = UrlAttr(query.scenario.NaturalLink(result.target));
    std::string out = "<div class=\"result c-container \" id=\"" + n + "\" srcid=\"1599\" tpl=\"se_com_default\" "
                      "data-click=\"{'rsv_bdr':'0','p5':" + n + "}\">"
                      "<h3 class=\"t\"><a href=\"" + link + "\" target=\"_blank\">" +
                      Highlight(result.title, query.keyword) + "</a></h3>";
    // With an image, the thumbnail and the text sit side by side in a c-row, and both the
    // thumbnail and the address line draw from the generator.
    if (result.withImage) {
        out += "<div class=\"c-row c-gap-top-small\"><div class=\"general_image_pic c-span6\">"
               "<a class=\"c-img6\" href=\"" + link + "\" target=\"_blank\">" + Thumbnail(query.prng) + "</a></div>"
               "<div class=\"c-span18 c-span-last\">" + ModernAbstract(query, result) +
               ModernAddressLine(query, result, rank) + "</div></div>";
    } else {
        out += ModernAbstract(query, result) + ModernAddressLine(query, result, rank);
    }
    return out + "</div>\n";
}

std::string ModernBottom(const Query& query, bool anyResult)
{
    std::string out = "<div style=\"clear:both;height:0;\"></div>\n";
    // Related searches and a pager are added only when something was shown. The pager always
    // offers 10 pages with the first one current, whatever the scenario holds.
    if (anyResult)
        out += RelatedSearches(query) + "<div id=\"page\">" + Pager(query, 0, 10) + "</div>\n";
    // Closes the container and wrapper_wrapper divs that ModernTop left open, then the wrapper div
    // after the footer. It ends with the </body> that PadToSize looks for.
    return out + "</div>\n</div>\n"
                 "<div id=\"foot\"><div id=\"help\"><a href=\"http://help.baidu.com/question\" target=\"_blank\">帮助</a>"
                 "<a href=\"http://www.baidu.com/search/jubao.html\" target=\"_blank\">举报</a>"
                 "<a href=\"http://jianyi.baidu.com\" target=\"_blank\">给百度提建议</a></div></div>\n"
                 "</div>\n"
                 "<script>bds.comm.resultPage=1;bds.se.mon={loadedItems:[],load:function(){},srvt:-1};</script>\n"
                 "</body>\n</html>\n";
}

// ---- classic pages (table blocks) ----

std::string ClassicHead(const Query& query, int page)
{
    // page is 1-based and becomes pageNum. The c() defined here is what ClassicNatural's
    // onmousedown handlers call.
    return "<!DOCTYPE html>\n<!--STATUS OK-->\n<html>\n<head>\n"
           "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\n"
           "<title>百度搜索_" + EscapeHtml(query.keyword) + "</title>\n" + std::string(kClassicResultCss) +
           "<script>window.bds={se:{},comm:{queryEnc:\"" + query.encoded + "\",qid:\"" + query.qid + "\",pageNum:" +
           std::to_string(page) + ",templateName:\"baidu\"}};"
           "function c(p){var i=new Image();i.src=\"http://s.baidu.com/w.gif?q=" + query.encoded + "&qid=" + query.qid +
           "&\"+Math.random();return true;}</script>\n"
           "</head>\n";
}

std::string ClassicTop(const Query& query, const std::string& trail)
{
    // The out, in, wrapper and container divs stay open for the caller's content.
    return "<body link=\"#0000cc\">\n<div id=\"out\"><div id=\"in\"><div id=\"wrapper\">\n"
           "<div id=\"u\"><a href=\"http://www.baidu.com/gaoji/preferences.html\" name=\"tj_setting\">搜索设置</a>|"
           "<a href=\"https://passport.baidu.com/v2/?login&tpl=mn\" name=\"tj_login\">登录</a>"
           "<a href=\"https://passport.baidu.com/v2/?reg&regType=1&tpl=mn\" target=\"_blank\" name=\"tj_reg\" class=\"reg\">注册</a></div>\n"
           "<div id=\"head\"><form name=\"f\" action=\"/s\" class=\"fm\"><a href=\"/\" id=\"result_logo\">"
           "<img src=\"http://www.baidu.com/img/baidu_jgylogo3.gif\" alt=\"到百度首页\" title=\"到百度首页\"></a>"
           "<span class=\"s_ipt_wr\"><input name=\"wd\" id=\"kw\" class=\"s_ipt\" value=\"" + EscapeHtml(query.keyword) +
           "\" maxlength=\"100\"></span><span class=\"s_btn_wr\"><input type=\"submit\" id=\"su\" value=\"百度一下\" class=\"s_btn\"></span>"
           "<input type=\"hidden\" name=\"rsv_bp\" value=\"0\"><input type=\"hidden\" name=\"tn\" value=\"baidu\">"
           "<input type=\"hidden\" name=\"rsv_enter\" value=\"1\"></form></div>\n" +
           SearchTabs(query) + "<div class=\"nums\">" + trail + "</div>\n<div id=\"container\">\n";
}

std::string ClassicPromotionTop(const Query& query, const Promotion& promotion, size_t index)
{
    // The mu attribute holds the raw target, while the link goes through PromotionLink. Ids run
    // upward from 3001, like the EcFirst top blocks.
    return "<table cellpadding=\"0\" cellspacing=\"0\" class=\"ec_pp_f\" id=\"300" + std::to_string(index + 1) +
           "\" mu=\"" + UrlAttr(promotion.target) + "\"><tr><td class=\"f EC_PP\">"
           "<a href=\"" + UrlAttr(query.scenario.PromotionLink(promotion.target)) + "\" target=\"_blank\">"
           "<font size=\"3\">" + Highlight(promotion.title, query.keyword) + "</font></a><br>"
           "<font size=\"-1\" color=\"#000000\">" + Highlight(promotion.snippet, query.keyword) + "</font><br>"
           "<font size=\"-1\" color=\"#008000\">" + EscapeHtml(Display(promotion)) + "</font>&nbsp;"
           "<a href=\"http://www.baidu.com/search/yxjx.html\" target=\"_blank\" class=\"m\">推广</a>"
           "</td></tr></table><br>\n";
}

std::string ClassicNatural(Query& query, const NaturalResult& result, int rank, bool pageFirst)
{
    // pageFirst sets p2 to 1 in the click handler only for the first result on a page.
    const std::string n = std::to_string(rank);
    const std::string link = UrlAttr(query.scenario.NaturalLink(result.target));
    std::string address = EscapeHtml(Display(result));
    if (!result.date.empty())
        address += " " + result.date;
    // body is built once and placed either beside the thumbnail or straight into the cell.
    const std::string body = "<font size=-1>" + Highlight(result.snippet, query.keyword) + "<br><span class=\"g\">" +
                             address + " </span> - " + CacheLink(query, rank, "m") + "<br></font>";
    // Two 8-digit hex values are drawn here, one for data-op and one for the handler's y, in
    // addition to the cache link's draws.
    std::string out = "<table cellpadding=\"0\" cellspacing=\"0\" class=\"result\" id=\"" + n + "\" mu=\"" +
                      UrlAttr(result.target) + "\" data-op=\"{'y':'" + query.prng.Hex(8) + "'}\"><tr><td class=f>"
                      "<h3 class=\"t\"><a onmousedown=\"return c({'fm':'as','F':'778317EA','F1':'9D73F1E4','F2':'4CA6DE6B',"
                      "'F3':'54E5243F','T':'1394175600','y':'" + query.prng.Hex(8) +
                      "','title':this.innerHTML,'url':this.href,'p1':" + n + ",'p2':" + (pageFirst ? "1" : "0") + "})\" "
                      "href=\"" + link + "\" target=\"_blank\">" + Highlight(result.title, query.keyword) + "</a></h3>";
    if (result.withImage) {
        out += "<table cellpadding=\"0\" cellspacing=\"0\"><tr><td class=\"c-default\" valign=\"top\">"
               "<a href=\"" + link + "\" target=\"_blank\">" + Thumbnail(query.prng) + "</a></td>"
               "<td valign=\"top\">" + body + "</td></tr></table>";
    } else {
        out += body;
    }
    return out + "</td></tr></table><br>\n";
}

std::string ClassicBottom(const Query& query, int page, int pages)
{
    std::string out = "</div>\n<div style=\"clear:both\"></div>\n";
    // pages is 0 when there are no results, which drops the related searches and the pager. The
    // pager gets at least page + 1 pages, so an offset past the end still shows itself as current.
    // Example: pageIndex 3 with pages 2 gives Pager 4 pages, with the fourth current.
    if (pages > 0)
        out += RelatedSearches(query) + "<p id=\"page\">" + Pager(query, page, std::max(pages, page + 1)) + "</p>\n";
    return out + "</div>\n<div id=\"ft\"><span>&copy;Baidu</span> "
                 "<a href=\"http://www.baidu.com/duty/\" target=\"_blank\">使用百度前必读</a> "
                 "<a href=\"http://www.baidu.com/search/jubao.html\" target=\"_blank\">举报</a></div>\n"
                 "</div></div></div>\n</body>\n</html>\n";
}

} // namespace

std::string KeywordPage(const Scenario& scenario, const std::string& keyword)
{
    Query query(scenario, keyword);
    const KeywordResults* results = scenario.FindKeyword(keyword);
    // Only the first Scenario::kResultsPerPage natural results appear. A keyword the scenario does
    // not know shows none.
    const size_t shown = results ? std::min(results->natural.size(), Scenario::kResultsPerPage) : 0;
    const bool rightSide = results && !results->right.empty();

    std::string page = ModernHead(query, shown, rightSide) + ModernTop(query, ResultCountText(query, shown));
    page += "<div id=\"content_left\">\n";
    // Top promotions are written whenever the keyword is known, even when no natural result is
    // shown. The nothing-found notice then follows them.
    if (results) {
        for (size_t i = 0; i < results->top.size(); ++i)
            page += ModernPromotionTop(query, results->top[i], i, results->topMarkup);
        for (size_t i = 0; i < shown; ++i)
            page += ModernNatural(query, results->natural[i], static_cast<int>(i + 1));
    }
    if (shown == 0)
        page += NothingFound(keyword);
    page += "</div>\n";
    // results is non-null here, because rightSide is false without it.
    if (rightSide)
        page += "<div id=\"content_right\" class=\"cr-offset\">" + RightColumn(query, results->right) + "</div>\n";
    page += ModernBottom(query, shown > 0);
    // Only a known keyword is padded. An unknown one passes 0, which leaves the page as built.
    return PadToSize(std::move(page), results ? results->minPageBytes : 0, query.prng);
}

std::string RankedPage(const Scenario& scenario, const std::string& keyword, int offset)
{
    Query query(scenario, keyword);
    const KeywordResults* results = scenario.FindKeyword(keyword);
    // A negative offset counts as 0.
    offset = std::max(offset, 0);
    const size_t total = results ? results->natural.size() : 0;
    // first is clamped to total, so an offset past the end gives an empty range and a count text
    // of 0.
    const size_t first = std::min<size_t>(static_cast<size_t>(offset), total);
    const size_t last = std::min(first + Scenario::kResultsPerPage, total);
    // pageIndex is offset / 10, the reverse of PageLink's pn. Example: offset 20 gives pageIndex 2
    // and pageNum 3.
    const int pageIndex = offset / 10;
    // Rounds up, so a partial last page counts as a page. A total of 0 gives 0 pages.
    const int pages = static_cast<int>((total + Scenario::kResultsPerPage - 1) / Scenario::kResultsPerPage);

    std::string page = ClassicHead(query, pageIndex + 1) + ClassicTop(query, ResultCountText(query, last - first));
    page += "<div id=\"content_left\">\n";
    // Promotions, and the right column below, appear only on the page at offset 0.
    if (results && offset == 0)
        for (size_t i = 0; i < results->top.size(); ++i)
            page += ClassicPromotionTop(query, results->top[i], i);
    // Ranks are absolute (i + 1). Example: first 10 numbers its first result 11, and only that
    // result gets pageFirst.
    for (size_t i = first; i < last; ++i)
        page += ClassicNatural(query, results->natural[i], static_cast<int>(i + 1), i == first);
    // The notice depends on the total, not on the slice, so an offset past the end shows an empty
    // list with no notice.
    if (total == 0)
        page += NothingFound(keyword);
    page += "</div>\n";
    if (results && offset == 0 && !results->right.empty())
        page += "<div id=\"content_right\">" + RightColumn(query, results->right) + "</div>\n";
    page += ClassicBottom(query, pageIndex, pages);
    return PadToSize(std::move(page), results ? results->minPageBytes : 0, query.prng);
}

std::string InclusionPage(const Scenario& scenario, const std::string& url)
{
    // The query text is "inurl:" plus the URL. The title, search box, links and generator all use
    // that text, while the lookup uses the bare URL.
    Query query(scenario, "inurl:" + url);
    const IndexedEntry* entry = scenario.FindIndexed(url);
    // The count reads 1 for an indexed URL and 0 otherwise.
    std::string page = ClassicHead(query, 1) + ClassicTop(query, ResultCountText(query, entry ? 1 : 0));
    page += "<div id=\"content_left\">\n";
    if (entry) {
        // The indexed entry becomes a one-off NaturalResult with the URL as its target. Fields not
        // copied, such as withImage, keep NaturalResult's defaults.
        NaturalResult result;
        result.title = entry->title;
        result.target = url;
        result.date = entry->date;
        result.snippet = entry->snippet;
        page += ClassicNatural(query, result, 1, true);
    } else {
        page += NothingFound(query.keyword);
    }
    // A hit passes 1 page, which gives related searches but no pager, since Pager skips a single
    // page. A miss passes 0, which gives neither.
    page += "</div>\n" + ClassicBottom(query, 0, entry ? 1 : 0);
    // Returned without PadToSize, so this page keeps the size it was built with.
    return page;
}

} // namespace searchsim

/*
 * Holds the two style blocks that the simulated result pages put in their heads, one for each
 * layout, and pads a finished page to a minimum byte size. PadToSize adds one script block just
 * before the page's last </body>, built from entries that each draw random text from the caller's
 * Prng, so padding moves that generator on. Page builders call it last, after the whole page,
 * including </body>, has been assembled.
 */
#include "BaiduChrome.h"

namespace searchsim {

// Style block of the div-based keyword page. It is a complete <style> element with its closing tag
// and final newline, so the head builder appends it as it stands.
const char kModernResultCss[] =
    "<style data-for=\"result\" type=\"text/css\" id=\"css_newi_result\">\n"
    "body{color:#333;background:#fff;padding:6px 0 0;margin:0;position:relative;min-width:900px}\n"
    "body,th,td,.p1,.p2{font-family:arial}\n"
    "p,form,ol,ul,li,dl,dt,dd,h3{margin:0;padding:0;list-style:none}\n"
    "input{padding-top:0;padding-bottom:0;box-sizing:border-box}\n"
    "table,img{border:0}td{font-size:9pt;line-height:18px}\n"
    "em{font-style:normal;color:#c00}a em{text-decoration:underline}cite{font-style:normal;color:green}\n"
    ".m,a.m{color:#666}a.m:visited{color:#606}.g,a.g{color:green}.c{color:#77c}\n"
    ".f14{font-size:14px}.f10{font-size:10.5pt}.f16{font-size:16px}.f13{font-size:13px}\n"
    ".bg{background-image:url(http://s1.bdstatic.com/r/www/cache/static/global/img/icons_5859e57.png);background-repeat:no-repeat}\n"
    "#u,#head,#tool,#search,#foot{font-size:12px}\n"
    "#u{position:absolute;right:10px;top:10px}#u a{margin:0 5px}\n"
    "#container{word-break:break-all;word-wrap:break-word}\n"
    ".container_l{width:1222px}\n"
    "#content_left{width:540px;padding-left:121px;padding-top:5px;float:left}\n"
    "#content_right{border-left:1px solid #e1e1e1;float:right;width:434px}\n"
    ".nors p{font-size:18px;font-family:microsoft yahei;color:#000}.nors p em{color:#c00}\n"
    ".nors .tip_head{color:#666;font-size:13px;line-height:28px}\n"
    ".nors li{color:#333;line-height:28px;font-size:13px;font-family:'宋体';padding-left:30px;list-style-position:inside;list-style-type:disc}\n"
    ".s_form{zoom:1;height:55px;padding:0 0 0 10px}#result_logo{float:left;margin:7px 0 0}\n"
    ".s_ipt_wr{width:536px;height:30px;display:inline-block;margin-right:5px;border:1px solid #b6b6b6;border-color:#7b7b7b #b6b6b6 #b6b6b6 #7b7b7b;vertical-align:top}\n"
    ".s_ipt{width:523px;height:22px;font:16px/22px arial;margin:5px 0 0 7px;padding:0;background:#fff;border:0;outline:0}\n"
    ".s_btn{width:95px;height:32px;font-size:14px;padding:0;background-color:#ddd;border:0;cursor:pointer}\n"
    ".s_tab{line-height:18px;padding:20px 0 0 121px;float:none;zoom:1}.s_tab a,.s_tab b{width:54px;display:inline-block;text-decoration:none;text-align:center;color:#666;font-size:14px}\n"
    ".nums{margin:0 0 0 121px;height:42px;line-height:42px;font-size:13px;color:#999}\n"
    ".c-container{width:538px;font-size:13px;line-height:1.54;word-wrap:break-word;word-break:break-all;margin-bottom:18px}\n"
    ".c-container .t{font-weight:400;font-size:medium;margin-bottom:1px}\n"
    ".c-abstract{color:#333}.c-showurl{color:#008000}.c-tools{display:inline}\n"
    ".c-gap-top-small{margin-top:5px}.c-row{zoom:1}\n"
    ".c-span6{width:96px}.c-span18{width:404px}\n"
    ".c-span6,.c-span18{float:left;display:inline;margin-right:16px;position:relative}.c-span-last{margin-right:0}\n"
    ".c-img{display:block;min-height:1px;border:none 0}.c-img6{width:96px;height:75px}\n"
    "#page{font:14px arial;white-space:nowrap;padding-left:121px;clear:both}\n"
    "#page a,#page strong{display:inline-block;vertical-align:text-bottom;height:66px;text-align:center;line-height:34px;text-decoration:none;overflow:hidden;margin-right:9px;background:#fff}\n"
    "#page .fk{width:24px;height:14px;display:block;margin:0 auto;position:relative;overflow:hidden}\n"
    "#page .pc{width:34px;height:34px;border:1px solid #e1e1e1;cursor:pointer;display:block}\n"
    "#rs{width:900px;background:#fff;padding:8px 0;margin:20px 0 0 121px;clear:both}\n"
    "#rs th{font-size:14px;font-weight:400;line-height:19px;white-space:nowrap;text-align:left;vertical-align:top}\n"
    "#rs .tt{font-weight:700;padding:0 10px 0 0}\n"
    "#foot{height:20px;line-height:20px;color:#77c;background:#e6e6e6;text-align:center;clear:both}\n"
    "#help a{margin:0 10px;color:#666}\n"
    ".ec_pp_f{font-family:arial;margin-bottom:14px}.EC_title{font-size:medium;text-decoration:underline}\n"
    ".ec_url,.EC_url{color:#008000}.ec_tuiguang,.EC_gw{color:#666;font-size:12px}\n"
    ".EC_im{width:260px;margin:0 0 18px 18px}.ec_im_title{color:#666;margin:0 0 10px 18px}\n"
    "</style>\n";

// Style block of the table-based pages, also a complete element. Its selectors match that markup,
// for example .result for the result tables and #ft for the footer, where the div-based block
// styles #foot.
const char kClassicResultCss[] =
    "<style>\n"
    "body{margin:4px 0}p,form{margin:0}table,img{border:0}td{font-size:9pt;line-height:18px}\n"
    "em{font-style:normal;color:#c00}a em{text-decoration:underline}\n"
    "#u{padding:0 10px 5px;text-align:right}#u a{margin:0 5px}\n"
    "#head{padding-left:35px;margin-bottom:20px;width:900px}.fm{clear:both;position:relative;z-index:297}\n"
    ".s_ipt_wr{width:418px;height:30px;display:inline-block;margin-right:5px;border:1px solid #b6b6b6;vertical-align:top}\n"
    ".s_ipt{width:405px;height:22px;font:16px/22px arial;margin:5px 0 0 7px;background:#fff;border:0;outline:0}\n"
    ".s_btn{width:95px;height:32px;font-size:14px;padding:0;cursor:pointer}\n"
    ".s_tab{padding:3px 0 0 121px;line-height:19px;font-size:14px}.s_tab a,.s_tab b{margin-right:14px}\n"
    ".nums{font-size:12px;color:#999;padding-left:121px}\n"
    "#container{width:1002px}\n"
    "#content_left{width:540px;padding-left:121px;float:left}\n"
    "#content_right{border-left:1px solid #e1e1e1;width:259px;float:right}\n"
    ".result{width:33.7em;table-layout:fixed}\n"
    ".f{line-height:115%;font-family:arial;font-size:100%}.t{font-weight:400;font-size:medium;margin-bottom:1px}\n"
    ".g{color:#008000}.m,a.m{color:#666}a.m:visited{color:#606}\n"
    ".ec_pp_f{font-family:arial}.EC_PP{line-height:18px}.EC_im{width:235px;margin-bottom:14px}\n"
    "#page{padding:0 0 0 121px;margin:30px 0 40px;font:14px arial;white-space:nowrap;clear:both}\n"
    "#page a,#page strong{display:inline-block;margin-right:9px;padding:2px 8px;border:1px solid #e1e1e1}#page strong{border:0;font-weight:700}\n"
    "#rs{width:900px;padding:8px 0 0 121px;clear:both}#rs th{font-size:14px;font-weight:400;text-align:left}#rs .tt{font-weight:700}\n"
    ".nors p{font-size:18px;color:#000}.nors li{line-height:28px;font-size:13px;list-style:disc inside}\n"
    "#ft{clear:both;line-height:20px;background:#e6e6e6;text-align:center;color:#77c;font-size:12px}\n"
    "</style>\n";

std::string PadToSize(std::string page, std::size_t minBytes, Prng& prng)
{
    // Searching from the end finds the last </body>. A page that is already large enough, or that
    // has no </body>, comes back unchanged, so a minBytes of 0 never pads.
    const size_t bodyEnd = page.rfind("</body>");
    if (page.size() >= minBytes || bodyEnd == std::string::npos)
        return page;
    // The block first makes bds.se.ubs an array if it is not one yet, so the pushes below work on
    // either layout's head script, each of which defines bds.se.
    std::string script = "<script>bds.se.ubs=bds.se.ubs||[];\n";
    const std::string closing = "</script>\n";
    // The condition counts the closing tag before it is added, so the finished page reaches at
    // least minBytes and may go past it by up to one entry. Example: a 1000-byte page and minBytes
    // 1200 start at 1000 + 35 + 10 = 1045, which is below 1200, so one entry of about 120 bytes is
    // added (about 1164). That is still below 1200, so a second one follows (about 1284), and the
    // loop stops.
    for (int pos = 1; page.size() + script.size() + closing.size() < minBytes; ++pos) {
        // pos counts from 1. Every other field comes from prng, so each entry moves the generator
        // on, and a caller that keeps using the same generator sees it changed by the padding.
        script += "bds.se.ubs.push({\"pos\":" + std::to_string(pos) + ",\"qid\":\"" + prng.Hex(16) + "\",\"sid\":\"" +
                  std::to_string(1400 + prng.Below(600)) + "_" + std::to_string(4000 + prng.Below(2000)) +
                  "\",\"rsv\":\"" + prng.Hex(32) + "\",\"t\":" + std::to_string(prng.Below(100000)) + "});\n";
    }
    script += closing;
    // Inserting at bodyEnd puts the block right before </body>, after the page's own footer
    // script, and leaves the rest of the page as built.
    page.insert(bodyEnd, script);
    return page;
}

} // namespace searchsim

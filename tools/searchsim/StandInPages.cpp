/*
 * Provides fixed HTML bodies for faults that answer with a page that is not a result page. There
 * is a verification page in a 360 Search or a Baidu style, and a portal page with no results. None
 * of them takes the keyword, so every request faulted this way gets identical bytes. The portal
 * page uses h3 class="t" headings and span class="g" address text, but inside section divs instead
 * of a result list.
 */
#include "StandInPages.h"

namespace searchsim {

std::string VerificationPage(bool so360)
{
    // The 360 version asks for a typed captcha in a form that posts to /safe/verify. The Router
    // answers that path with 404 unless a page or redirect is scripted for it.
    if (so360) {
        return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>360搜索_访问异常</title>\n"
               "<style>body{font:14px/1.6 arial;color:#333;text-align:center}.box{margin:120px auto;width:420px}"
               "#captcha-img{width:120px;height:40px}</style>\n</head>\n<body>\n<div class=\"box\">"
               "<h2>您的访问出现异常</h2><p>请输入验证码后继续搜索</p>"
               "<form action=\"/safe/verify\" method=\"post\"><img id=\"captcha-img\" src=\"/safe/captcha?t=1394170000\">"
               "<input type=\"text\" name=\"captcha\" maxlength=\"4\"><input type=\"submit\" value=\"提交\"></form>"
               "</div>\n</body>\n</html>\n";
    }
    // The Baidu version shows a slider check with an image from an outside host, and has no form
    // to submit.
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1.0,user-scalable=no\">\n"
           "<title>百度安全验证</title>\n"
           "<style>body{margin:0;font:14px arial;color:#333}.vcode-body{width:290px;margin:100px auto}"
           ".vcode-tip{font-size:16px;margin-bottom:14px}.vcode-spin-img{width:152px;height:152px;border-radius:50%}"
           ".vcode-slide-bar{height:40px;line-height:40px;background:#f5f5f5;color:#999}</style>\n</head>\n<body>\n"
           "<div class=\"vcode-body\"><p class=\"vcode-tip\">请完成下方验证后继续操作</p>"
           "<div id=\"vcode-spin\" class=\"vcode-spin\"><img class=\"vcode-spin-img\" "
           "src=\"https://wappass.baidu.com/cap/img?ak=0&tk=3a1f6c\">"
           "<div class=\"vcode-slide-bar\">拖动左侧滑块使图片为正</div></div></div>\n"
           "<div class=\"timeout hide-callback\"><div class=\"timeout-title\">网络不给力，请稍后重试</div>"
           "<button type=\"button\" class=\"timeout-button\">返回首页</button></div>\n"
           "<div class=\"timeout-feedback\"><p class=\"timeout-feedback-title\">问题反馈</p></div>\n"
           "</body>\n</html>\n";
}

std::string ForeignPage()
{
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\n"
                       "<title>城市生活网 - 本地生活门户</title>\n</head>\n<body>\n"
                       "<div id=\"header\"><a href=\"http://www.portal.example/\">城市生活网</a></div>\n"
                       "<div id=\"content\">\n";
    // Each entry holds an id, a heading and a base URL. The loop below lists four numbered pages
    // per section, such as .../health/1.html to 4.html.
    static const char* const kSections[][3] = {
        {"news", "本地新闻", "http://www.portal.example/news/"},
        {"health", "健康频道", "http://www.portal.example/health/"},
        {"house", "房产家居", "http://www.portal.example/house/"},
    };
    for (const auto& section : kSections) {
        page += std::string("<div id=\"") + section[0] + "\" class=\"section\"><h3 class=\"t\"><a href=\"" + section[2] +
                "\">" + section[1] + "</a></h3><ul>";
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            // Each item shows its URL twice: as the link target and again as plain text in the
            // span.
            page += std::string("<li><a href=\"") + section[2] + n + ".html\">" + section[1] + "第" + n +
                    "条</a> <span class=\"g\">" + section[2] + n + ".html</span></li>";
        }
        page += "</ul></div>\n";
    }
    return page + "</div>\n<div id=\"footer\">&copy;城市生活网</div>\n</body>\n</html>\n";
}

} // namespace searchsim

-- Demo data for the local stack: one organisation with a department tree,
-- an administrator and ordinary staff, two projects with their group URLs,
-- category trees with keywords of the three importance classes and a few
-- search results, fingerprints, scoring rules and media platforms. Project 3
-- is the one the fixture search server tells of: its group URLs,
-- fingerprints and keywords are the ones searchsim serves result pages for,
-- so a keyword query in the demo finds real ranks and fingerprint places;
-- zhaomin is in charge of it alone, so it is the project she signs in to.
-- The passwords are demo passwords of this stack only.

INSERT INTO department (ID, departmentname, parentid) VALUES
  (1, '总经办', 0),
  (2, '网络推广部', 1),
  (3, '媒体运营组', 2),
  (4, '竞价组', 2),
  (5, '市场部', 1);

INSERT INTO user (userid, departmentid, usertype, groupid, pwd, realname, gender, mobile, telephone, qq,
                  birthday, email, address, postcode, disabled, isadmin, projectincharge) VALUES
  ('admin', 1, 1, 1, 'Demo-Admin-2014', '王建国', 0, '13800138000', '021-64001234', '800012345',
   '1978-03-12', 'admin@example.com', '上海市徐汇区漕溪北路88号', '200030', 0, 1, '1;2;3'),
  ('zhangli', 3, 1, 1, 'Demo-Staff-2014', '张丽', 1, '13912345678', '', '271828182',
   '1988-07-21', 'zhangli@example.com', '上海市闵行区莘庄镇', '201100', 0, 0, '1'),
  ('liqiang', 4, 1, 1, 'Demo-Staff-2014', '李强', 0, '13687654321', '', '314159265',
   '1990-11-02', 'liqiang@example.com', '上海市浦东新区张江路', '201203', 0, 0, '2'),
  ('zhaomin', 3, 1, 1, 'Demo-Staff-2014', '赵敏', 1, '13511223344', '', '161803398',
   '1992-04-15', 'zhaomin@example.com', '北京市朝阳区建国路', '100022', 0, 0, '3');

INSERT INTO project (projectid, projectname, groupurl, area, shortword, manincharge, comment) VALUES
  (1, '口腔医院品牌推广', 'www.smile-dental.example\nm.smile-dental.example', '上海', '口腔', '张丽',
   '种植牙与正畸两条产品线'),
  (2, '装修公司网络营销', 'www.homefit.example', '苏州', '装修', '李强', NULL),
  (3, '瑞禾口腔', 'ruihekq.com\nruihe-dental.cn', '北京', '瑞禾', '王建国', '演示项目：种植牙与牙齿矫正');

INSERT INTO category (categoryid, projectid, categoryname, parentid, ismenu, arrfingerprint) VALUES
  (1, 1, '口腔医院品牌推广', 0, 1, NULL),
  (2, 1, '种植牙', 1, 1, '1,2'),
  (3, 1, '牙齿矫正', 1, 1, '1,3'),
  (4, 1, '儿童牙科', 3, 1, '1'),
  (5, 2, '装修公司网络营销', 0, 1, NULL),
  (6, 2, '家装设计', 5, 1, '4'),
  (7, 3, '瑞禾口腔', 0, 1, NULL),
  (8, 3, '种植牙', 7, 1, '5,6,7'),
  (9, 3, '牙齿矫正', 7, 1, '5,6,7');

INSERT INTO fingerprint (id, name) VALUES
  (1, '021-64001234'),
  (2, '漕溪北路88号'),
  (3, '商务通ID:smile88'),
  (4, '0512-66881234'),
  (5, '400-660-8765'),
  (6, '010-65988765'),
  (7, '建国路88号');

-- wordtype: 2 important, 1 secondary, 0 ordinary. A searched keyword holds
-- what a query writes: the places of the natural results that carry a
-- fingerprint ("1,4"), the project's natural ranks ("第1") and paid ranks
-- ("顶部第2"), "-" for none, and no 360 result unless 360 was searched.
INSERT INTO word (wordid, categoryid, wordname, infofingerprint, infofingerprint360, naturalrank, promrank,
                  findtime, wordtype) VALUES
  (1, 2, '上海种植牙哪家好', '1,4', '', '第1', '顶部第2', '2014-05-06 09:12:40', 2),
  (2, 2, '种植牙多少钱', '-', '', '-', '-', '2014-05-06 09:13:05', 1),
  (3, 2, '半口种植牙价格', NULL, NULL, NULL, NULL, NULL, 0),
  (4, 3, '隐形牙齿矫正费用', '3', '', '-', '-', '2014-05-06 09:14:11', 2),
  (5, 3, '成人牙齿矫正', '-', '', '-', '-', '2014-05-06 09:14:30', 0),
  (6, 4, '儿童牙齿涂氟', NULL, NULL, NULL, NULL, NULL, 1),
  (7, 6, '苏州装修公司排名', '2', '', '第2', '顶部第1', '2014-05-06 10:02:17', 2),
  (8, 6, '小户型装修效果图', '-', '', '-', '-', '2014-05-06 10:02:51', 0),
  (9, 8, '北京种植牙', NULL, NULL, NULL, NULL, NULL, 2),
  (10, 8, '种植牙价格', NULL, NULL, NULL, NULL, NULL, 2),
  (11, 8, '种植牙多少钱一颗', NULL, NULL, NULL, NULL, NULL, 1),
  (12, 8, '北京种植牙哪家好', NULL, NULL, NULL, NULL, NULL, 1),
  (13, 8, '半口种植牙', NULL, NULL, NULL, NULL, NULL, 0),
  (14, 8, '全口种植牙费用', NULL, NULL, NULL, NULL, NULL, 0),
  (15, 9, '牙齿矫正', NULL, NULL, NULL, NULL, NULL, 2),
  (16, 9, '牙齿矫正多少钱', NULL, NULL, NULL, NULL, NULL, 1),
  (17, 9, '隐形矫正价格', NULL, NULL, NULL, NULL, NULL, 1),
  (18, 9, '北京牙齿矫正哪家好', NULL, NULL, NULL, NULL, NULL, 0);

INSERT INTO urls (wordid, rankposition, grade, baiduurl, rawurl, domain, havefingerprint, urltime, findtime) VALUES
  (1, 0, 1, 'http://www.baidu.com/link?url=a1', 'http://www.smile-dental.example/zhongzhi/', 'www.smile-dental.example', 1, '2014-05-05', '2014-05-06 09:12:40'),
  (1, 0, 2, 'http://www.baidu.com/link?url=a2', 'http://health.sohu.com/20140505/n399.shtml', 'health.sohu.com', 0, '2014-05-05', '2014-05-06 09:12:40'),
  (1, 0, 4, 'http://www.baidu.com/link?url=a4', 'http://news.163.com/14/0504/kq.html', 'news.163.com', 1, '2014-05-04', '2014-05-06 09:12:40'),
  (1, 1, 2, 'http://www.baidu.com/baidu.php?url=p2', 'http://www.smile-dental.example/', 'www.smile-dental.example', 0, '', '2014-05-06 09:12:40'),
  (2, 0, 7, 'http://www.baidu.com/link?url=b7', 'http://www.dentalcompare.example/price', 'www.dentalcompare.example', 0, '0000-00-00', '2014-05-06 09:13:05'),
  (4, 0, 3, 'http://www.baidu.com/link?url=d3', 'http://health.sohu.com/20140501/n12.shtml', 'health.sohu.com', 1, '2014-05-01', '2014-05-06 09:14:11'),
  (4, 1, 1, 'http://www.baidu.com/baidu.php?url=q1', 'http://www.dentalcompare.example/ortho', 'www.dentalcompare.example', 0, '', '2014-05-06 09:14:11'),
  (7, 0, 2, 'http://www.baidu.com/link?url=g2', 'http://www.homefit.example/', 'www.homefit.example', 1, '2014-05-03', '2014-05-06 10:02:17'),
  (7, 1, 1, 'http://www.baidu.com/baidu.php?url=r1', 'http://www.homefit.example/price', 'www.homefit.example', 0, '', '2014-05-06 10:02:17'),
  (8, 3, 1, 'http://www.baidu.com/baidu.php?url=s1', 'http://www.zxrival.example/xiaohuxing', 'www.zxrival.example', 0, '', '2014-05-06 10:02:51');

-- B*N*F*D for the important, secondary and ordinary keywords.
INSERT INTO rule (ruleid, rulename, rulecontent) VALUES
  (1, '月度考核标准', '50*5*1*5|30*3*1*3|20*2*0*2|'),
  (2, '新人考核标准', '40*3*1*4|35*2*1*3|25*1*0*1|');

INSERT INTO medialib.platforminfo (platform_name, platform_url) VALUES
  ('搜狐健康', 'http://health.sohu.com/'),
  ('网易新闻', 'http://news.163.com/'),
  ('新浪博客', 'http://blog.sina.com.cn/'),
  ('天涯社区', 'https://bbs.tianya.cn/list.jsp');

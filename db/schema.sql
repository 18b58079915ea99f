-- The shared database of one organisation: staff, departments, projects
-- with their category trees, keywords with their search results, scoring
-- rules and fingerprints; and, in database medialib, the known media
-- platforms. Load it into the organisation's database; it only creates
-- what is missing.

CREATE TABLE IF NOT EXISTS department (
  ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  departmentname VARCHAR(255) NOT NULL,
  parentid INT NOT NULL DEFAULT 0,          -- 0 for a top department
  KEY department_parent (parentid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS user (
  userid VARCHAR(64) NOT NULL PRIMARY KEY,
  departmentid INT NOT NULL DEFAULT 0,
  usertype INT NOT NULL DEFAULT 0,
  groupid INT NOT NULL DEFAULT 0,
  -- Compared by the statements of every client, exactly: binary, so that
  -- letter case counts, and without padding, so that trailing blanks do.
  pwd VARCHAR(64) CHARACTER SET utf8 COLLATE utf8_nopad_bin NOT NULL,
  realname VARCHAR(64) NOT NULL DEFAULT '',
  gender INT NOT NULL DEFAULT 0,
  mobile VARCHAR(32) NOT NULL DEFAULT '',
  telephone VARCHAR(32) NOT NULL DEFAULT '',
  qq VARCHAR(32) NOT NULL DEFAULT '',
  birthday VARCHAR(32) NOT NULL DEFAULT '',
  email VARCHAR(255) NOT NULL DEFAULT '',
  address VARCHAR(255) NOT NULL DEFAULT '',
  postcode VARCHAR(16) NOT NULL DEFAULT '',
  disabled INT NOT NULL DEFAULT 0,
  isadmin INT NOT NULL DEFAULT 0,
  projectincharge VARCHAR(255) NOT NULL DEFAULT '',
  KEY user_department (departmentid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS project (
  projectid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  projectname VARCHAR(255) NOT NULL,
  groupurl TEXT NULL,                       -- the organisation's own web addresses
  area VARCHAR(255) NULL,
  shortword VARCHAR(255) NULL,
  manincharge VARCHAR(255) NULL,
  comment TEXT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS category (
  categoryid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  projectid INT NOT NULL,
  categoryname VARCHAR(255) NOT NULL,
  parentid INT NOT NULL DEFAULT 0,          -- 0 for the project's root category
  ismenu INT NOT NULL DEFAULT 1,
  arrfingerprint VARCHAR(1024) NULL,        -- the chosen fingerprints, comma-separated
  KEY category_project (projectid, parentid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS word (
  wordid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  categoryid INT NOT NULL,
  wordname VARCHAR(500) NOT NULL,
  infofingerprint VARCHAR(1024) NULL,       -- fingerprints found through Baidu
  infofingerprint360 VARCHAR(1024) NULL,    -- and through 360 Search
  naturalrank VARCHAR(255) NULL,
  promrank VARCHAR(255) NULL,
  findtime VARCHAR(50) NULL,                -- when the keyword was last searched
  wordtype INT NOT NULL DEFAULT 0,          -- 2 important, 1 secondary, 0 ordinary
  KEY word_category (categoryid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- The result links of a keyword's last search. The times stay texts: the
-- engines report a missing date as an empty text or as 0000-00-00.
CREATE TABLE IF NOT EXISTS urls (
  urlid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  wordid INT NOT NULL,
  rankposition INT NOT NULL DEFAULT 0,      -- 0 natural result, >0 promotion block
  grade INT NOT NULL DEFAULT 0,             -- place on the result page
  baiduurl TEXT NULL,
  rawurl TEXT NULL,
  domain VARCHAR(255) NULL,
  havefingerprint INT NOT NULL DEFAULT 0,
  urltime VARCHAR(32) NULL,
  findtime VARCHAR(32) NULL,
  KEY urls_word (wordid),
  KEY urls_domain (domain)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS rule (
  ruleid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  rulename VARCHAR(255) NOT NULL,
  rulecontent TEXT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS fingerprint (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(255) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE DATABASE IF NOT EXISTS medialib DEFAULT CHARACTER SET utf8;

CREATE TABLE IF NOT EXISTS medialib.platforminfo (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  platform_name VARCHAR(255) NOT NULL,
  platform_url VARCHAR(1024) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

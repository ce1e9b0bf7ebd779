-- The book's tables. Amounts are REAL, dates are "yyyy-M-d" texts compared
-- through datevalue(), auto keys never reuse a number. No index is built on
-- datevalue(...): a connection without the function (the sqlite3 tool) could
-- then neither write those tables nor run an integrity check.

-- Settings and company information
CREATE TABLE setting (setname TEXT NOT NULL UNIQUE, restr TEXT);
CREATE TABLE customer_coinfo (cname TEXT, cval TEXT);

-- Staff, rights and departments
CREATE TABLE customer_members (
  职员编号 TEXT, 职员姓名 TEXT, 联系电话 TEXT, 部门 TEXT, 联系地址 TEXT,
  银行帐号 TEXT, 备注 TEXT, 权限 TEXT, pro TEXT, pw TEXT);
CREATE INDEX ix_members_no ON customer_members(职员编号);

-- Rights a new user gets: the everyday business functions, nothing administrative.
CREATE TABLE customer_qx (
  xh TEXT,
  ckkxxx INTEGER DEFAULT 1, wdkh INTEGER DEFAULT 1, khgltjbb INTEGER DEFAULT 0,
  jhd INTEGER DEFAULT 0, jhth INTEGER DEFAULT 0, fkd INTEGER DEFAULT 0,
  xsd INTEGER DEFAULT 0, xsth INTEGER DEFAULT 0, skd INTEGER DEFAULT 1,
  byd INTEGER DEFAULT 0, xjfy INTEGER DEFAULT 1, ybfy INTEGER DEFAULT 1,
  qtsr INTEGER DEFAULT 1, gztzcl INTEGER DEFAULT 0, yjs INTEGER DEFAULT 0,
  njs INTEGER DEFAULT 0, kjkm INTEGER DEFAULT 0, syb INTEGER DEFAULT 0,
  zczj INTEGER DEFAULT 0, sjbf INTEGER DEFAULT 1, sjhf INTEGER DEFAULT 0,
  xtsz INTEGER DEFAULT 0, sjwh INTEGER DEFAULT 0, bsd INTEGER DEFAULT 0,
  sczz INTEGER DEFAULT 0, sptj INTEGER DEFAULT 0, txzz INTEGER DEFAULT 0,
  gdzc INTEGER DEFAULT 0, zmgztjbb INTEGER DEFAULT 1, mjsr INTEGER DEFAULT 0,
  ksdhjl INTEGER DEFAULT 0, qcjz INTEGER DEFAULT 0, cgcz INTEGER DEFAULT 1,
  cbview TEXT,
  yhdz INTEGER DEFAULT 0, hczx INTEGER DEFAULT 0, czrz INTEGER DEFAULT 0);
CREATE INDEX ix_qx_xh ON customer_qx(xh);

CREATE TABLE customer_bm (部门 TEXT);

-- Master data
CREATE TABLE customer_kjkm (
  id INTEGER PRIMARY KEY AUTOINCREMENT, 科目全名 TEXT, parentid TEXT,
  pro TEXT, sys TEXT, 备注 TEXT);
CREATE INDEX ix_kjkm_parent ON customer_kjkm(parentid);
CREATE TABLE customer_kjkmbackup (
  id INTEGER PRIMARY KEY AUTOINCREMENT, 科目全名 TEXT, parentid TEXT,
  pro TEXT, sys TEXT, 备注 TEXT);

CREATE TABLE customer_wldw (
  id INTEGER PRIMARY KEY AUTOINCREMENT, 单位名称 TEXT, 简称 TEXT, 联系电话 TEXT,
  税号 TEXT, 联系人 TEXT, 银行帐号 TEXT, 联系地址 TEXT, 备注 TEXT,
  parentid TEXT, sys TEXT, pro TEXT, jsum REAL DEFAULT 0, dsum REAL DEFAULT 0);
CREATE INDEX ix_wldw_parent ON customer_wldw(parentid);
CREATE INDEX ix_wldw_code ON customer_wldw(简称);

CREATE TABLE Temployee (
  FClientName TEXT, FSerialNo TEXT, FCompanyTel TEXT, FtaxNO TEXT, FLinkman TEXT,
  FBankNO TEXT, FCompanyAdd TEXT, FBewrite TEXT, parentid TEXT, selfid TEXT,
  sys TEXT, pro TEXT, FClientClass TEXT, Fsex TEXT, FNY TEXT, FDegree TEXT,
  FFlag TEXT, Fint TEXT, Fcalltime TEXT, FCreatetime TEXT, FBirthday TEXT,
  khflag TEXT);
CREATE INDEX ix_temployee_self ON Temployee(selfid);

-- Vouchers
CREATE TABLE customer_lc (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT, 单据编号 TEXT, 单据类型 TEXT,
  说明 TEXT, 经手人 TEXT, d_ghdw TEXT, d_sm TEXT, d_zy TEXT, d_data TEXT,
  d_id TEXT, pro TEXT, d_wldwid TEXT, d_je REAL, d_zh TEXT,
  hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE INDEX ix_lc_no ON customer_lc(单据编号);

CREATE TABLE customer_cg (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT, 单据编号 TEXT, 单据类型 TEXT,
  说明 TEXT, 经手人 TEXT, d_ghdw TEXT, d_sm TEXT, d_zy TEXT, d_data TEXT,
  d_id TEXT, pro TEXT, d_wldwid TEXT, d_je REAL, d_zh TEXT);
CREATE INDEX ix_cg_no ON customer_cg(单据编号);

CREATE TABLE customer_thchexec (单据编号 TEXT);

-- Journals
CREATE TABLE customer_lsz_total (
  录入时间 TEXT, 客户名称 TEXT, 收支种类 TEXT, 金额 REAL, 余额 REAL, 类别 TEXT,
  操作员 TEXT, 备注 TEXT, 单据编号 TEXT, realje REAL, yfys TEXT, 摘要 TEXT,
  softcraft TEXT, kmid TEXT, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE INDEX ix_total_kmid ON customer_lsz_total(kmid);
CREATE INDEX ix_total_no ON customer_lsz_total(单据编号);

CREATE TABLE customer_lsz_xj (
  帐款编号 INTEGER PRIMARY KEY AUTOINCREMENT, 录入时间 TEXT, 客户名称 TEXT,
  收支种类 TEXT, 金额 REAL, 余额 REAL, 类别 TEXT, 操作员 TEXT, 备注 TEXT,
  单据编号 TEXT, realje REAL, yfys TEXT, 摘要 TEXT, softcraft TEXT,
  hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE INDEX ix_xj_no ON customer_lsz_xj(单据编号);
-- Plain text index: date range queries seek year and month prefixes in it.
CREATE INDEX ix_xj_date ON customer_lsz_xj(录入时间);

CREATE TABLE customer_lsz_bank (
  帐款编号 INTEGER PRIMARY KEY AUTOINCREMENT, 录入时间 TEXT, 客户名称 TEXT,
  收支种类 TEXT, 金额 REAL, 余额 REAL, 类别 TEXT, 操作员 TEXT, 备注 TEXT,
  单据编号 TEXT, realje REAL, yfys TEXT, 摘要 TEXT, softcraft TEXT,
  hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0, zhid INTEGER, zhye REAL);
CREATE INDEX ix_bank_no ON customer_lsz_bank(单据编号);
CREATE INDEX ix_bank_date ON customer_lsz_bank(录入时间);
CREATE INDEX ix_bank_zh ON customer_lsz_bank(zhid, 帐款编号);
-- The accounts below 银行存款: opening amount and balance in fen. 银行存款
-- itself holds what `initbankmoney` and `bankmoney` leave over.
CREATE TABLE customer_yhzh (zhid INTEGER PRIMARY KEY, qcfen INTEGER NOT NULL DEFAULT 0,
  yefen INTEGER NOT NULL DEFAULT 0);

CREATE TABLE customer_lsz_wlfx (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, idate TEXT, djno TEXT, zy TEXT,
  j REAL DEFAULT 0, d REAL DEFAULT 0, ye REAL, showdate TEXT, wldwid TEXT,
  hr INTEGER DEFAULT 0);
-- Covering index: a partner's balance is read from the index alone.
CREATE INDEX ix_wlfx_partner ON customer_lsz_wlfx(wldwid, j, d);
CREATE INDEX ix_wlfx_no ON customer_lsz_wlfx(djno);

-- Period closing
CREATE TABLE customer_yjlist (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, monthname TEXT, istartdate TEXT,
  ienddate TEXT, xsybbtablename TEXT);
CREATE TABLE customer_yjbackup (
  idatestart TEXT, idateend TEXT, idatename TEXT, syb_backup TEXT,
  zcb_backup TEXT, syb_kmidlist TEXT, zc_gdzclist TEXT);
CREATE TABLE customer_backupyearlist (
  yearname TEXT, yearstart TEXT, yearend TEXT, tableahead TEXT);
CREATE TABLE customer_stats_xsybb (
  spname TEXT, selfid TEXT, parentid TEXT, cs TEXT, xscount REAL, xsjj REAL,
  xsje REAL, lr REAL, xscounthj REAL, xsjjhj REAL, xsjehj REAL, lrhj REAL);
CREATE TABLE customer_sybsum (selfid TEXT, je REAL);

-- Work tables of reports
CREATE TABLE customer_wlz (单位全名 TEXT, 应收款 REAL, 应付款 REAL, wldwid TEXT);
CREATE TABLE customer_lsz_xjrj (
  录入时间 TEXT, 客户名称 TEXT, 收支种类 TEXT, 金额 REAL, 余额 REAL, 类别 TEXT,
  操作员 TEXT, 备注 TEXT, 单据编号 TEXT, realje REAL, yfys TEXT, 摘要 TEXT,
  softcraft TEXT);
CREATE TABLE customer_tmp_prtxjrj (kjkm TEXT, je TEXT);
CREATE TABLE customer_syb_mx (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, idate TEXT, djno TEXT, zy TEXT, je REAL,
  hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);

-- Printing
CREATE TABLE customer_prtset (
  prt_dj INTEGER, prt_rq INTEGER, prt_wldw INTEGER, prt_jsr INTEGER,
  prt_dz INTEGER, prt_dh INTEGER, prt_sm INTEGER, paperwidth REAL,
  paperheight REAL, paper_topm INTEGER, paper_leftm INTEGER,
  paper_rightm INTEGER, paper_bottomm INTEGER);
CREATE TABLE customer_prtsm (cont TEXT);

-- Tables of functions this program does not offer; kept for the stored format.
CREATE TABLE customer_kucun (
  id INTEGER PRIMARY KEY AUTOINCREMENT, 商品全名 TEXT, 数量 REAL, 单价 REAL,
  期初总价 REAL, ck TEXT, ckid TEXT, selfid TEXT, pro TEXT, createion TEXT,
  入库日期 TEXT, 详细参数 TEXT, parentid TEXT, 属性 TEXT, cs TEXT, delsy TEXT,
  treestr TEXT);
CREATE TABLE customer_kctree (
  id INTEGER PRIMARY KEY AUTOINCREMENT, classname TEXT, selfid TEXT,
  parentid TEXT, pro TEXT, cs TEXT);
CREATE TABLE customer_lsz_xs (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, parentid TEXT,
  cs TEXT, idate TEXT, djno TEXT, icount REAL, dj REAL, zj REAL, lrsum REAL,
  hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_gdzc (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, gdzc_id TEXT, idate TEXT, djno TEXT,
  zy TEXT, j REAL DEFAULT 0, d REAL DEFAULT 0, hr INTEGER DEFAULT 0);
CREATE TABLE customer_gdzc (classname TEXT, selfid TEXT, parentid TEXT, cashm REAL);
CREATE TABLE customer_yhck (classname TEXT, selfid TEXT, parentid TEXT, cashm REAL);
CREATE TABLE customer_lsz_jh (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_jhth (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_xsth (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_bs (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_by (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_lsz_combo (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, spname TEXT, idate TEXT,
  djno TEXT, icount REAL, dj REAL, zj REAL, hr INTEGER DEFAULT 0, hrfix INTEGER DEFAULT 0);
CREATE TABLE customer_products (
  id INTEGER PRIMARY KEY AUTOINCREMENT, spname TEXT, selfid TEXT, parentid TEXT, pro TEXT);
CREATE TABLE customer_prod_class (
  id INTEGER PRIMARY KEY AUTOINCREMENT, classname TEXT, selfid TEXT, parentid TEXT, pro TEXT);
CREATE TABLE customer_ck (
  id INTEGER PRIMARY KEY AUTOINCREMENT, ckname TEXT, selfid TEXT, parentid TEXT, pro TEXT);
CREATE TABLE customer_ckbackup (
  id INTEGER PRIMARY KEY AUTOINCREMENT, ckname TEXT, selfid TEXT, parentid TEXT, pro TEXT);
CREATE TABLE customer_cbs (cname TEXT);
CREATE TABLE customer_backyear_sybzc (id INTEGER PRIMARY KEY AUTOINCREMENT, yearname TEXT, cont TEXT);
CREATE TABLE customer_crm_monthplannertitle (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT);
CREATE TABLE customer_crm_planner (id INTEGER PRIMARY KEY AUTOINCREMENT, idate TEXT, cont TEXT);
CREATE TABLE customer_crm_qtel (id INTEGER PRIMARY KEY AUTOINCREMENT, tel TEXT, cont TEXT);
CREATE TABLE customer_crm_qtelresult (id INTEGER PRIMARY KEY AUTOINCREMENT, cont TEXT);
CREATE TABLE customer_currentyear_khxs (id INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, je REAL);
CREATE TABLE customer_currentyear_spxsindex (id INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, je REAL);
CREATE TABLE customer_currentyear_yglrindex (id INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, je REAL);
CREATE TABLE customer_fav (id INTEGER PRIMARY KEY AUTOINCREMENT, cont TEXT);
CREATE TABLE TCalendar (id INTEGER PRIMARY KEY AUTOINCREMENT, idate TEXT, cont TEXT);
CREATE TABLE TFollow (id INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, cont TEXT);
CREATE TABLE TMessage (id INTEGER PRIMARY KEY AUTOINCREMENT, cont TEXT);
CREATE TABLE TQuestion (id INTEGER PRIMARY KEY AUTOINCREMENT, cont TEXT);
CREATE TABLE tsvmix (id INTEGER PRIMARY KEY AUTOINCREMENT, cont TEXT);
CREATE TABLE TVendition (id INTEGER PRIMARY KEY AUTOINCREMENT, selfid TEXT, cont TEXT);

-- Rows every new book starts with.
INSERT INTO setting(setname, restr) VALUES
 ('createion','0'), ('opendate',''), ('lastjc',''), ('jccount','0'),
 ('initcash','0'), ('yecash','0'), ('initbankmoney','0'), ('bankmoney','0'),
 ('okandprint','0'), ('backuppath',''), ('compresslevel','2'),
 ('ysksx','0'), ('yfksx','0'), ('plan_asset','0'), ('plan_cust','0'),
 ('logo_ext',''), ('logo_trans','0'), ('winstate','1'), ('kjkmID_yhje',''),
 ('news',''), ('updateurl','https://www.zevrasoftware.com'), ('lastdjno',''), ('wizzard','1');

INSERT INTO customer_coinfo(cname, cval) VALUES ('电话',''), ('地址',''), ('公司名称','');

-- The super user qorvu / qorvu with every right.
INSERT INTO customer_members(职员编号, 职员姓名, 联系电话, 部门, 联系地址, 银行帐号, 备注, 权限, pro, pw)
 VALUES ('qorvu','超级管理员','','','','','','','sys','2575faa39cb7936489acf0a1e25b121c');
INSERT INTO customer_qx(xh, ckkxxx, wdkh, khgltjbb, jhd, jhth, fkd, xsd, xsth, skd, byd, xjfy,
 ybfy, qtsr, gztzcl, yjs, njs, kjkm, syb, zczj, sjbf, sjhf, xtsz, sjwh, bsd, sczz, sptj, txzz,
 gdzc, zmgztjbb, mjsr, ksdhjl, qcjz, cgcz)
 VALUES ('qorvu',1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1);
UPDATE customer_qx SET yhdz=1 WHERE xh='qorvu';

-- Subject tree. Ids 1-4, 22-29, 39 and 47 are fixed points the closing
-- statements and the voucher windows rely on.
INSERT INTO customer_kjkm(id, 科目全名, parentid, pro, sys, 备注) VALUES
 (1,'资产','mother','class','1',''),
 (2,'负债','mother','class','1',''),
 (3,'收入','mother','class','1',''),
 (4,'支出','mother','class','1',''),
 (22,'库存商品','1','class','1',''),
 (23,'固定资产','1','class','1',''),
 (24,'现金','1','class','1',''),
 (25,'银行存款','1','class','1',''),
 (27,'应收款','1','class','1',''),
 (29,'应付款','2','class','1',''),
 (39,'其它收入','3','class','1','不属于主营业务的各项收入'),
 (40,'销售收入','39','class','0','销售商品取得的收入'),
 (41,'服务收入','39','class','0','提供劳务、维修、咨询等取得的收入'),
 (42,'租金收入','39','class','0',''),
 (43,'利息收入','39','class','0','银行存款利息'),
 (44,'其他杂项收入','39','class','0',''),
 (47,'费用支出','4','class','1','日常经营中的各项费用'),
 (48,'采购支出','47','class','0','购买商品、原材料'),
 (49,'工资薪金','47','class','0',''),
 (50,'房租','47','class','0',''),
 (51,'水电费','47','class','0',''),
 (52,'办公费','47','class','0','文具、打印、办公用品'),
 (53,'通讯费','47','class','0','电话、网络'),
 (54,'交通差旅费','47','class','0',''),
 (55,'业务招待费','47','class','0',''),
 (56,'税费','47','class','0',''),
 (57,'银行手续费','47','class','0',''),
 (58,'维修费','47','class','0',''),
 (59,'广告宣传费','47','class','0',''),
 (60,'其他费用','47','class','0','');
INSERT INTO customer_kjkmbackup SELECT * FROM customer_kjkm;

-- Fixed partner groups.
INSERT INTO customer_wldw(id, 单位名称, 简称, 联系电话, 税号, 联系人, 银行帐号, 联系地址, 备注, parentid, sys, pro, jsum, dsum) VALUES
 (22,'客户','-','-','-','-','-','-','-','mother','1','class',0,0),
 (24,'供应商','-','-','-','-','-','-','-','mother','1','class',0,0);

INSERT INTO customer_prtset(prt_dj, prt_rq, prt_wldw, prt_jsr, prt_dz, prt_dh, prt_sm,
 paperwidth, paperheight, paper_topm, paper_leftm, paper_rightm, paper_bottomm)
 VALUES (1,1,1,1,1,1,0,210.00,140.00,10,10,10,10);

-- Warehouse template and the stock tree's fixed row.
INSERT INTO customer_ck(id, ckname, selfid, parentid, pro) VALUES (30,'默认仓库','30','mother','class');
INSERT INTO customer_ckbackup SELECT * FROM customer_ck;
INSERT INTO customer_kctree(classname, selfid, parentid, pro, cs) VALUES ('生产组装商品','159205206','mother','customer','customer');
INSERT INTO customer_gdzc(classname, parentid, selfid) VALUES ('固定资产','1','23');
INSERT INTO customer_sybsum(selfid, je) VALUES ('maxsr',0), ('maxzc',0), ('maxlr',0);

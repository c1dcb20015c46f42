<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>显示命令行选项的帮助。</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>显示版本信息。</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>it is a link to &quot;%1&quot;, which does not exist (a folder that is not mounted yet?)</source>
        <translation>它是指向“%1”的链接，而目标不存在（文件夹可能尚未挂载？）</translation>
    </message>
    <message>
        <source>it is not a regular file (a pipe, socket or device)</source>
        <translation>它不是普通文件（是管道、套接字或设备）</translation>
    </message>
    <message>
        <source>it is not a counts file</source>
        <translation>它不是计数文件</translation>
    </message>
    <message>
        <source>it is larger than %1, more than this file ever holds</source>
        <translation>它大于 %1，超出此文件可能有的大小</translation>
    </message>
    <message>
        <source>written to %1 through the link %2</source>
        <translation>已通过链接 %2 写入 %1</translation>
    </message>
    <message>
        <source>sent to the pipe or device %1</source>
        <translation>已直接写入管道或设备 %1</translation>
    </message>
    <message>
        <source>written to %1</source>
        <translation>已写入 %1</translation>
    </message>
    <message>
        <source>written to %1 (its other hard links still hold the old content)</source>
        <translation>已写入 %1（它的其他硬链接仍是旧内容）</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>it cannot be read (%1); the counts are kept in %2 until it can be</source>
        <translation>无法读取（%1）；在能读取之前，发送次数保存在 %2 中</translation>
    </message>
    <message>
        <source>A change of many phrases was cut off before it ended, and its record cannot be read: %1 Check the phrases; the backups are in %2.</source>
        <translation>一次涉及多条语句的修改在完成前被中断，且其记录无法读取：%1 请检查语句；备份在 %2 中。</translation>
    </message>
    <message>
        <source>the backup is gone</source>
        <translation>备份已不存在</translation>
    </message>
    <message>
        <source>its record is damaged.</source>
        <translation>其记录已损坏。</translation>
    </message>
    <message>
        <source>A change of many phrases was cut off before it ended and could not be undone: %1 Check the phrases; the backups are in %2.</source>
        <translation>一次涉及多条语句的修改在完成前被中断，且无法撤销：%1 请检查语句；备份在 %2 中。</translation>
    </message>
    <message>
        <source>A change of many phrases (an import) was cut off before it ended; the phrase files were put back as they were before it, from the backup %1.</source>
        <translation>一次涉及多条语句的修改（导入）在完成前被中断；已用备份 %1 把语句文件恢复为修改前的样子。</translation>
    </message>
</context>
<context>
    <name>X11Desktop</name>
    <message>
        <source>Replydeck needs an X11 display, and the DISPLAY variable is not set.</source>
        <translation>Replydeck 需要 X11 显示，但未设置 DISPLAY 变量。</translation>
    </message>
    <message>
        <source>Replydeck needs an X11 display, and the display &quot;%1&quot; named by the DISPLAY variable cannot be opened.</source>
        <translation>Replydeck 需要 X11 显示，但无法打开 DISPLAY 变量指定的显示“%1”。</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Replydeck: no font with Chinese characters is installed, so phrases show as boxes; install the packages fonts-arphic-uming and fonts-wqy-zenhei.</source>
        <translation>Replydeck：未安装含中文字符的字体，短语会显示为方框；请安装软件包 fonts-arphic-uming 和 fonts-wqy-zenhei。</translation>
    </message>
</context>
<context>
    <name>rd::BlBForm</name>
    <message>
        <source>The backup library cannot be shown: its phrases could not be read. %1</source>
        <translation>无法显示备用语句库：其中的短语无法读取。%1</translation>
    </message>
</context>
<context>
    <name>rd::CommandLine</name>
    <message>
        <source>--autostart takes &quot;on&quot; or &quot;off&quot;, not &quot;%1&quot;.</source>
        <translation>--autostart 只接受“on”或“off”，不接受“%1”。</translation>
    </message>
    <message>
        <source>Replydeck now starts at login (%1).</source>
        <translation>Replydeck 将在登录时启动（%1）。</translation>
    </message>
    <message>
        <source>Replydeck no longer starts at login.</source>
        <translation>Replydeck 不再在登录时启动。</translation>
    </message>
    <message>
        <source>A floating panel of canned replies for shop chat: a pressed phrase is pasted into the chat program.</source>
        <translation>网店客服的悬浮快捷回复面板：按下短语即粘贴到聊天程序中。</translation>
    </message>
    <message>
        <source>Start Replydeck at login (on) or not (off).</source>
        <translation>登录时启动 Replydeck（on）或不启动（off）。</translation>
    </message>
    <message>
        <source>Started by the login session: quiet when a copy runs.</source>
        <translation>由登录会话启动：已有副本运行时静默退出。</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for more information.</source>
        <translation>请运行“%1 --help”查看更多信息。</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
    <message>
        <source>Ask the copy that runs to quit, and wait until it has.</source>
        <translation>让正在运行的 Replydeck 退出，并等到它退出为止。</translation>
    </message>
    <message>
        <source>Replydeck is not running.</source>
        <translation>Replydeck 没有在运行。</translation>
    </message>
    <message>
        <source>Replydeck cannot be asked to quit (%1); close it from its panel.</source>
        <translation>无法让 Replydeck 退出（%1）；请在它的面板上关闭它。</translation>
    </message>
    <message>
        <source>Replydeck did not quit within %1 seconds.</source>
        <translation>Replydeck 在 %1 秒内没有退出。</translation>
    </message>
</context>
<context>
    <name>rd::ControlServer</name>
    <message>
        <source>a folder stands where the socket %1 belongs; remove it</source>
        <translation>套接字 %1 的位置上有一个文件夹；请删除它</translation>
    </message>
    <message>
        <source>the path %1 is too long for a local socket (at most %2 bytes)</source>
        <translation>路径 %1 对本地套接字来说太长（最多 %2 字节）</translation>
    </message>
    <message>
        <source>no permission to create the socket %1</source>
        <translation>没有创建套接字 %1 的权限</translation>
    </message>
    <message>
        <source>the socket %1 cannot be created</source>
        <translation>无法创建套接字 %1</translation>
    </message>
    <message>
        <source>no folder of this user&apos;s own can hold the socket ($XDG_RUNTIME_DIR is not one, and the folders of the temporary and cache folders belong to another user or are open to others)</source>
        <translation>没有属于本用户自己的文件夹可以存放套接字（$XDG_RUNTIME_DIR 不是，临时文件夹和缓存文件夹中的文件夹属于其他用户或对他人开放）</translation>
    </message>
</context>
<context>
    <name>rd::EdForm</name>
    <message>
        <source>%1 of the %2 characters a phrase holds</source>
        <translation>已用 %1 个字符（一条短语最多 %2 个）</translation>
    </message>
    <message numerus="yes">
        <source>A phrase holds %1 characters: the last %n of yours will be cut off.</source>
        <translation>
            <numerusform>一条短语最多 %1 个字符：最后 %n 个字符将被截掉。</numerusform>
        </translation>
    </message>
    <message>
        <source>These characters cannot be stored and will become &quot;?&quot;: %1</source>
        <translation>这些字符无法保存，将变成“?”：%1</translation>
    </message>
    <message>
        <source>The phrase will not be stored as you typed it.</source>
        <translation>短语将不会按您输入的样子保存。</translation>
    </message>
    <message>
        <source>Go back and edit</source>
        <translation>返回编辑</translation>
    </message>
    <message>
        <source>Save as it will be stored</source>
        <translation>按将保存的样子保存</translation>
    </message>
    <message>
        <source>The phrase was not saved. %1 The editor stays open with your text; save again when this is put right, or close the editor (Esc) to discard the text or copy it to the clipboard.</source>
        <translation>短语没有保存。%1 编辑窗口保持打开，您输入的文字仍在；问题解决后请再次保存，或关闭编辑窗口（Esc）放弃文字或将其复制到剪贴板。</translation>
    </message>
    <message>
        <source>The phrase could not be saved. Discard your text and close the editor?</source>
        <translation>短语无法保存。放弃您输入的文字并关闭编辑窗口吗？</translation>
    </message>
    <message>
        <source>Copy the text to the clipboard, then discard it</source>
        <translation>先将文字复制到剪贴板，再放弃</translation>
    </message>
    <message>
        <source>Discard it</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>The editor stays open with your text; close it (Esc) to discard the text or copy it to the clipboard.</source>
        <translation>编辑器保持打开，您的文字仍在；关闭编辑器（Esc）可放弃文字或将其复制到剪贴板。</translation>
    </message>
    <message>
        <source>The phrases of this set come from your team: its lead publishes them, and every desk takes them from the team folder. Nothing is saved here.</source>
        <translation>这一组的短语来自您的团队：由组长发布，每台电脑都从团队文件夹取用。这里不会保存任何内容。</translation>
    </message>
    <message>
        <source>The team&apos;s new phrases are being written into this set right now. The editor stays open with your text; save again in a moment.</source>
        <translation>团队的新短语正在写入这一组。编辑器保持打开，您的文字仍在；请稍后再保存。</translation>
    </message>
</context>
<context>
    <name>rd::Program</name>
    <message>
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>Follow the chat window</source>
        <translation>跟随聊天窗口</translation>
    </message>
    <message>
        <source>The input-box point (%1, %2)</source>
        <translation>输入框位置（%1, %2）</translation>
    </message>
    <message>
        <source>The send-button point (%1, %2)</source>
        <translation>发送按钮位置（%1, %2）</translation>
    </message>
    <message>
        <source>The test send was stopped.</source>
        <translation>测试发送已停止。</translation>
    </message>
    <message>
        <source>Automatic talk was stopped; the phrase is on the clipboard.</source>
        <translation>自动对话已停止；短语在剪贴板上。</translation>
    </message>
    <message>
        <source>%1 lies on a Replydeck window, and clicking there would press Replydeck itself. %2 Move that window, or record the point again on the chat program.</source>
        <translation>%1 位于 Replydeck 的窗口上，在那里点击会按到 Replydeck 本身。%2 请移开该窗口，或在聊天程序上重新记录该位置。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>The team folder</source>
        <translation>团队文件夹</translation>
    </message>
    <message>
        <source>Publish to the team</source>
        <translation>发布给团队</translation>
    </message>
    <message>
        <source>Team folder…</source>
        <translation>团队文件夹…</translation>
    </message>
    <message>
        <source>Leave the team</source>
        <translation>退出团队</translation>
    </message>
    <message>
        <source>Another program</source>
        <translation>另一个程序</translation>
    </message>
    <message>
        <source>%1 took the phrase, not the window it was pasted into. The phrase is on the clipboard.</source>
        <translation>%1 取走了这条话术，而不是粘贴的目标窗口。话术仍在剪贴板上。</translation>
    </message>
    <message>
        <source>Nothing took the phrase: the paste did not reach an input box. The phrase is on the clipboard; paste it with Ctrl+V.</source>
        <translation>没有程序取走这条话术：粘贴没有到达输入框。话术仍在剪贴板上，请用 Ctrl+V 粘贴。</translation>
    </message>
    <message>
        <source>The test send was stopped: the chat window did not take the text, so the send button was not clicked.</source>
        <translation>测试发送已停止：聊天窗口没有接收文字，因此没有点击发送按钮。</translation>
    </message>
    <message>
        <source>The chat window did not take the phrase, and nothing was sent: the send button was not clicked. The phrase is on the clipboard.</source>
        <translation>聊天窗口没有接收这条话术，什么也没有发送：没有点击发送按钮。话术仍在剪贴板上。</translation>
    </message>
    <message>
        <source>%1 read it instead.</source>
        <translation>读取它的是 %1。</translation>
    </message>
    <message>
        <source>Check that the input-box point lies on the chat program&apos;s input box.</source>
        <translation>请检查输入框的点是否位于聊天程序的输入框上。</translation>
    </message>
</context>
<context>
    <name>rd::TuoForm</name>
    <message>
        <source>The input-box point (%1, %2) is used until Replydeck is closed, but it could not be saved. %3</source>
        <translation>输入框位置（%1, %2）在关闭 Replydeck 之前有效，但未能保存。%3</translation>
    </message>
    <message>
        <source>The send-button point (%1, %2) is used until Replydeck is closed, but it could not be saved. %3</source>
        <translation>发送按钮位置（%1, %2）在关闭 Replydeck 之前有效，但未能保存。%3</translation>
    </message>
</context>
<context>
    <name>rd::WinDesktop</name>
    <message>
        <source>Replydeck: cannot watch the mouse buttons; they are looked at only every 100 ms, and a quick click into the chat program may be missed.</source>
        <translation>Replydeck：无法监视鼠标按键；每 100 毫秒才查看一次，快速点进聊天程序的一击可能会漏掉。</translation>
    </message>
    <message>
        <source>Replydeck: Windows refused the paste keystroke (a program with higher rights has the keyboard).</source>
        <translation>Replydeck：Windows 拒绝了粘贴按键（一个权限更高的程序占有键盘）。</translation>
    </message>
</context>
<context>
    <name>rd::X11Desktop</name>
    <message>
        <source>Replydeck: cannot open a second connection to X display %1.</source>
        <translation>Replydeck：无法再建立一个到 X 显示 %1 的连接。</translation>
    </message>
    <message>
        <source>Replydeck: the X server has no XTest extension; clicks and pastes are not sent.</source>
        <translation>Replydeck：X 服务器没有 XTest 扩展，无法发送点击和粘贴。</translation>
    </message>
    <message>
        <source>Replydeck: the keyboard map has no %1 key; the paste is not sent.</source>
        <translation>Replydeck：键盘映射中没有 %1 键，粘贴未发送。</translation>
    </message>
    <message>
        <source>Replydeck: the X server has no XInput 2; the buttons are looked at only every 100 ms, and a quick click into the chat program may be missed.</source>
        <translation>Replydeck：X 服务器没有 XInput 2，只能每 100 毫秒查看一次鼠标按键，快速点击聊天程序时可能会漏掉。</translation>
    </message>
    <message>
        <source>it is not one key combination</source>
        <translation>它不是一个组合键</translation>
    </message>
    <message>
        <source>this program cannot grab that key</source>
        <translation>本程序无法占用这个键</translation>
    </message>
    <message>
        <source>there is no X display</source>
        <translation>没有 X 显示</translation>
    </message>
    <message>
        <source>the X display cannot be opened</source>
        <translation>无法打开 X 显示</translation>
    </message>
    <message>
        <source>the keyboard has no such key</source>
        <translation>键盘上没有这个键</translation>
    </message>
    <message>
        <source>another program holds it</source>
        <translation>另一个程序已占用它</translation>
    </message>
    <message>
        <source>Replydeck: cannot create the lock file %1: %2</source>
        <translation>Replydeck：无法创建锁文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>rd::ZHlpForm</name>
    <message>
        <source>Automatic talk is now on until Replydeck is closed, but the setting could not be saved. %1</source>
        <translation>自动发送已开启，在关闭 Replydeck 之前有效，但此设置未能保存。%1</translation>
    </message>
    <message>
        <source>Automatic talk is now off until Replydeck is closed, but the setting could not be saved. %1</source>
        <translation>自动发送已关闭，在关闭 Replydeck 之前有效，但此设置未能保存。%1</translation>
    </message>
</context>
<context>
    <name>rd::exchange</name>
    <message>
        <source>give only one of --export and --import</source>
        <translation>--export 和 --import 只能给出一个</translation>
    </message>
    <message>
        <source>%1 needs a file name (- for standard %2)</source>
        <translation>%1 需要一个文件名（- 表示标准%2）</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Write every phrase to FILE as CSV (- is standard output).</source>
        <translation>把所有短语以 CSV 格式写入 FILE（- 表示标准输出）。</translation>
    </message>
    <message>
        <source>Read phrases from the CSV file FILE (- is standard input).</source>
        <translation>从 CSV 文件 FILE 读入短语（- 表示标准输入）。</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>标准输入</translation>
    </message>
    <message>
        <source>cannot write the phrases to standard output</source>
        <translation>无法把短语写到标准输出</translation>
    </message>
    <message>
        <source>cannot read standard input</source>
        <translation>无法读取标准输入</translation>
    </message>
    <message>
        <source>%1: the file is larger than 4 MB; it is not a phrase file</source>
        <translation>%1：文件大于 4 MB，不是短语文件</translation>
    </message>
    <message>
        <source>a quoted text is not closed: a &quot; is missing before the end of the file</source>
        <translation>引号中的文字没有结束：文件末尾之前缺少一个 &quot;</translation>
    </message>
    <message>
        <source>there is text after the closing &quot; of a quoted value; a &quot; inside quotes is written twice (&quot;&quot;)</source>
        <translation>带引号的值在结束的 &quot; 之后还有文字；引号内的 &quot; 要写两次（&quot;&quot;）</translation>
    </message>
    <message>
        <source>a &quot; stands inside a value that is not quoted; such a value must be put in quotes and its &quot; written twice</source>
        <translation>没有引号的值中出现了 &quot;；这样的值必须放在引号中，其中的 &quot; 写两次</translation>
    </message>
    <message>
        <source>UTF-8 with byte-order mark</source>
        <translation>带字节顺序标记的 UTF-8</translation>
    </message>
    <message>
        <source>the file is empty; its first line must be the header &quot;%1&quot;</source>
        <translation>文件是空的；第一行必须是表头“%1”</translation>
    </message>
    <message>
        <source>the first line must be the header &quot;%1&quot;, not &quot;%2&quot;</source>
        <translation>第一行必须是表头“%1”，而不是“%2”</translation>
    </message>
    <message>
        <source>the first line must be the header &quot;%1&quot;</source>
        <translation>第一行必须是表头“%1”</translation>
    </message>
    <message>
        <source>a row has 3 values (set,slot,text), this one has %1</source>
        <translation>每行应有 3 个值（组,位置,文字），这一行有 %1 个</translation>
    </message>
    <message>
        <source>the set &quot;%1&quot; is not a number from 1 to %2</source>
        <translation>组“%1”不是 1 到 %2 之间的数字</translation>
    </message>
    <message>
        <source>there is no set %1: sets are 1 to %2 for the panel and %3 for the backup library</source>
        <translation>没有第 %1 组：面板的组是 1 到 %2，备用短语库是 %3</translation>
    </message>
    <message>
        <source>the slot &quot;%1&quot; is not a number</source>
        <translation>位置“%1”不是数字</translation>
    </message>
    <message>
        <source>there is no slot %1 in set %2: its slots are 1 to %3</source>
        <translation>第 %2 组没有位置 %1：它的位置是 1 到 %3</translation>
    </message>
    <message>
        <source>the text has %1 characters; a phrase holds at most %2, so the rest would be cut off</source>
        <translation>文字有 %1 个字符；一条短语最多 %2 个，多出的部分会被截掉</translation>
    </message>
    <message>
        <source>set %1 slot %2 is given twice: first on line %3</source>
        <translation>第 %1 组位置 %2 出现了两次：第一次在第 %3 行</translation>
    </message>
    <message>
        <source>the text holds %1, which the phrase files (GBK) cannot store; it would become &quot;?&quot;</source>
        <translation>文字中含有 %1，短语文件（GBK）无法保存，会变成“?”</translation>
    </message>
    <message>
        <source>the file has errors</source>
        <translation>文件有错误</translation>
    </message>
    <message>
        <source>backup library</source>
        <translation>备用短语库</translation>
    </message>
    <message>
        <source>set %1</source>
        <translation>第 %1 组</translation>
    </message>
    <message>
        <source>%1 slot %2</source>
        <translation>%1 位置 %2</translation>
    </message>
    <message>
        <source>%1 slots %2</source>
        <translation>%1 位置 %2</translation>
    </message>
    <message>
        <source>Nothing was imported: 1 error found.</source>
        <translation>没有导入任何内容：发现 1 个错误。</translation>
    </message>
    <message>
        <source>Nothing was imported: %1 errors found.</source>
        <translation>没有导入任何内容：发现 %1 个错误。</translation>
    </message>
    <message>
        <source>No slot would change: every row matches its phrase.</source>
        <translation>没有位置会改变：每一行都与其短语相同。</translation>
    </message>
    <message>
        <source>1 slot would change: %1.</source>
        <translation>将改变 1 个位置：%1。</translation>
    </message>
    <message>
        <source>%1 slots would change: %2.</source>
        <translation>将改变 %1 个位置：%2。</translation>
    </message>
    <message>
        <source>No slot changed: every row matches its phrase; nothing was written.</source>
        <translation>没有位置改变：每一行都与其短语相同；没有写入任何内容。</translation>
    </message>
    <message>
        <source>Nothing was imported: the backup could not be made. %1</source>
        <translation>没有导入任何内容：无法建立备份。%1</translation>
    </message>
    <message>
        <source>Export phrases</source>
        <translation>导出短语</translation>
    </message>
    <message>
        <source>Spreadsheet files (*.csv)</source>
        <translation>表格文件 (*.csv)</translation>
    </message>
    <message>
        <source>Import phrases</source>
        <translation>导入短语</translation>
    </message>
    <message>
        <source>Spreadsheet files (*.csv);;All files (*)</source>
        <translation>表格文件 (*.csv);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The phrases were not exported. %1</source>
        <translation>短语没有导出。%1</translation>
    </message>
    <message>
        <source>All %1 phrase slots were exported to &quot;%2&quot;.</source>
        <translation>全部 %1 个短语位置已导出到“%2”。</translation>
    </message>
    <message>
        <source>The file was not imported, nothing has changed:</source>
        <translation>文件没有导入，什么都没有改变：</translation>
    </message>
    <message>
        <source>The data files are backed up first. Import now?</source>
        <translation>会先备份数据文件。现在导入吗？</translation>
    </message>
    <message>
        <source>Export phrases…</source>
        <translation>导出短语…</translation>
    </message>
    <message>
        <source>Import phrases…</source>
        <translation>导入短语…</translation>
    </message>
    <message>
        <source>Replydeck is running: its rows show the new phrases after it is started again. Saving a phrase in it meanwhile keeps the imported ones.</source>
        <translation>Replydeck 正在运行：它的各行在重新启动后才显示新短语。在此期间在其中保存短语不会影响已导入的短语。</translation>
    </message>
    <message>
        <source>%1: the running Replydeck took the file but gave no report (%2); look at its rows and at the newest folder in backups.</source>
        <translation>%1：正在运行的 Replydeck 收下了文件，但没有给出报告（%2）；请查看它的各行以及 backups 中最新的文件夹。</translation>
    </message>
    <message>
        <source>The phrases of the backup library cannot be read. %1</source>
        <translation>无法读取备用语句库的短语。%1</translation>
    </message>
    <message>
        <source>%1 was not imported, nothing has changed.</source>
        <translation>%1 未导入，什么都没有改变。</translation>
    </message>
    <message>
        <source>a text constant =&quot;...&quot; is not closed by a &quot; before the next value; a &quot; inside it is written twice (&quot;&quot;)</source>
        <translation>文本常量 =&quot;...&quot; 在下一个值之前缺少结束的 &quot;；其中的 &quot; 要写两次（&quot;&quot;）</translation>
    </message>
    <message>
        <source>column %1 holds a zero character (NUL), which no phrase can hold; remove it, or save the file from the spreadsheet again as CSV</source>
        <translation>第 %1 列有一个零字符（NUL），短语不能包含它；请删除它，或从电子表格重新另存为 CSV</translation>
    </message>
    <message>
        <source>the file is UTF-16 text (what a spreadsheet saves as &quot;Unicode text&quot;), which is not read here; save it as &quot;CSV UTF-8&quot; and import that file</source>
        <translation>此文件是 UTF-16 文本（电子表格另存为“Unicode 文本”时的格式），这里不能读取；请另存为“CSV UTF-8”，再导入那个文件</translation>
    </message>
    <message>
        <source>bytes that are neither UTF-8 nor GBK nor GB18030</source>
        <translation>既不是 UTF-8 也不是 GBK 或 GB18030 的字节</translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform>，另有 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>1 slot changed: %1. The files as they were are in the backup %2</source>
        <translation>改变了 1 个位置：%1。原来的文件保存在备份 %2 中</translation>
    </message>
    <message>
        <source>Another import into %1 is still running; nothing was imported. Import the file again when it has ended.</source>
        <translation>另一个导入 %1 的操作仍在进行；未导入任何内容。请在它结束后再导入此文件。</translation>
    </message>
    <message>
        <source>Nothing was imported: the lock file %1 cannot be made.</source>
        <translation>未导入任何内容：无法创建锁文件 %1。</translation>
    </message>
    <message>
        <source>%1: … and %2 more problems.</source>
        <translation>%1：……另有 %2 个问题。</translation>
    </message>
    <message>
        <source>%1 was not imported: Replydeck was closed meanwhile.</source>
        <translation>%1 未导入：Replydeck 在此期间已关闭。</translation>
    </message>
    <message>
        <source>%1 phrase slots %2</source>
        <translation>%1 个短语位置%2</translation>
    </message>
    <message>
        <source>All %1 phrase slots were exported: %2.</source>
        <translation>全部 %1 个短语位置已导出：%2。</translation>
    </message>
    <message>
        <source>%1 slots changed: %2. The files as they were are in the backup %3</source>
        <translation>改变了 %1 个位置：%2。原来的文件保存在备份 %3 中</translation>
    </message>
    <message>
        <source>the finished backup could not be renamed</source>
        <translation>完成的备份无法重命名</translation>
    </message>
    <message>
        <source>Nothing was imported: %1</source>
        <translation>未导入任何内容：%1</translation>
    </message>
    <message>
        <source>Some phrase files could not be put back yet; the next start of Replydeck puts them back from the backup %1.</source>
        <translation>部分语句文件暂时无法恢复；Replydeck 下次启动时会从备份 %1 恢复它们。</translation>
    </message>
    <message>
        <source>The phrase files are as they were before.</source>
        <translation>语句文件保持原样。</translation>
    </message>
    <message>
        <source>%1: read as %2.</source>
        <translation>%1：按 %2 读取。</translation>
    </message>
</context>
<context>
    <name>rd::find::FindForm</name>
    <message>
        <source>Replydeck: find a phrase</source>
        <translation>Replydeck：查找短语</translation>
    </message>
    <message>
        <source>Chinese, pinyin or initials: nh, xiexie, fahuo ems</source>
        <translation>汉字、拼音或首字母：nh、xiexie、fahuo ems</translation>
    </message>
    <message numerus="yes">
        <source>Phrases found: %n. Up/Down choose, Enter sends, Esc closes.</source>
        <translation>
            <numerusform>%n 条短语。上/下键选择，Enter 发送，Esc 关闭。</numerusform>
        </translation>
    </message>
    <message>
        <source>Tab: next blank. Enter sends the filled phrase, Esc goes back.</source>
        <translation>Tab：下一个空白。Enter 发送填好的短语，Esc 返回。</translation>
    </message>
</context>
<context>
    <name>rd::find::Finder</name>
    <message>
        <source>Open the find window (of the copy that runs, if any).</source>
        <translation>打开查找窗口（如已在运行，则打开正在运行的那一个的）。</translation>
    </message>
    <message>
        <source>Find a phrase…</source>
        <translation>查找短语…</translation>
    </message>
    <message>
        <source>it is not a key combination</source>
        <translation>这不是一个按键组合</translation>
    </message>
    <message>
        <source>The find window&apos;s hotkey %1 cannot be used: %2. Replydeck runs on without it. Choose another key with the setting &quot;hotkey&quot; in %3, or bind a shortcut of your desktop to the command &quot;replydeck --find&quot;.</source>
        <translation>查找窗口的热键 %1 无法使用：%2。Replydeck 将在没有它的情况下继续运行。请在 %3 中用设置项“hotkey”选择另一个按键，或将桌面的一个快捷键绑定到命令“replydeck --find”。</translation>
    </message>
    <message>
        <source>Replydeck is busy; its find window opens as soon as it answers.</source>
        <translation>Replydeck 正忙；它一响应，查找窗口就会打开。</translation>
    </message>
    <message>
        <source>The send counts could not be stored in %1: %2</source>
        <translation>发送次数无法保存到 %1：%2</translation>
    </message>
</context>
<context>
    <name>rd::follow::Follower</name>
    <message>
        <source>The setting could not be stored in %1; it holds until Replydeck is closed.</source>
        <translation>此设置无法保存到 %1；在关闭 Replydeck 之前有效。</translation>
    </message>
    <message>
        <source>Tip: click the input box near the send button. A point far from the chat window&apos;s corners can miss when the window is made smaller.</source>
        <translation>提示：请点击靠近发送按钮的输入框位置。离聊天窗口各角较远的点在窗口缩小后可能点不中。</translation>
    </message>
    <message>
        <source>Tip: this point lies far from the chat window&apos;s corners and can miss when the window is made smaller; try the test send after resizing it.</source>
        <translation>提示：这个点离聊天窗口各角较远，窗口缩小后可能点不中；调整窗口大小后请试发一次。</translation>
    </message>
    <message>
        <source>Another window still covers the chat window &quot;%1&quot; where Replydeck would click, so nothing was clicked. The text is on the clipboard: paste it by hand.</source>
        <translation>另一个窗口仍然挡住聊天窗口“%1”中 Replydeck 要点击的位置，所以没有点击。文字已在剪贴板上：请手动粘贴。</translation>
    </message>
    <message>
        <source>The chat window &quot;%1&quot; reaches past the edge of the screen where Replydeck would click, so nothing was clicked. The text is on the clipboard: paste it by hand.</source>
        <translation>聊天窗口“%1”中 Replydeck 要点击的位置超出了屏幕边缘，所以没有点击。文字已在剪贴板上：请手动粘贴。</translation>
    </message>
</context>
<context>
    <name>rd::settings</name>
    <message>
        <source>The settings file %1 is not UTF-8 text.</source>
        <translation>设置文件 %1 不是 UTF-8 文本。</translation>
    </message>
</context>
<context>
    <name>rd::store::Error</name>
    <message>
        <source>remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>create the folder</source>
        <translation>创建文件夹</translation>
    </message>
    <message>
        <source>create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Replydeck cannot %1 &quot;%2&quot;: %3.</source>
        <translation>Replydeck 无法%1“%2”：%3。</translation>
    </message>
    <message>
        <source>store phrase set %1 in</source>
        <translation>将短语组 %1 保存到</translation>
    </message>
    <message>
        <source>the program&apos;s path &quot;%1&quot; holds a line break, a tab or bytes that are not UTF-8, which a start-at-login entry cannot hold; move the program to a plain path</source>
        <translation>程序路径“%1”含有换行符、制表符或非 UTF-8 字节，登录启动项无法容纳；请把程序移到普通路径下</translation>
    </message>
</context>
<context>
    <name>rd::sys</name>
    <message>
        <source>it is not a folder</source>
        <translation>它不是文件夹</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>它属于另一个用户</translation>
    </message>
    <message>
        <source>other users may use it</source>
        <translation>其他用户也可以使用它</translation>
    </message>
</context>
<context>
    <name>rd::team</name>
    <message>
        <source>The team record %1 is damaged; the team&apos;s phrases are taken again.</source>
        <translation>团队记录 %1 已损坏；将重新获取团队的短语。</translation>
    </message>
    <message>
        <source>The team&apos;s phrases of %1 (published by %2 at %3)</source>
        <translation>团队快照 %1 的短语（由 %2 于 %3 发布）</translation>
    </message>
    <message>
        <source>%1 were not taken: %2</source>
        <translation>%1 未能获取：%2</translation>
    </message>
    <message>
        <source>%1 are in use; no slot had to change.</source>
        <translation>%1 已在使用；没有位置需要改变。</translation>
    </message>
    <message>
        <source>%1 are in use; slots changed: %2. The files as they were are in the backup %3</source>
        <translation>%1 已在使用；改变的位置：%2。原来的文件保存在备份 %3 中</translation>
    </message>
    <message>
        <source>No team folder is set; set one with replydeck --team FOLDER.</source>
        <translation>尚未设置团队文件夹；请用 replydeck --team FOLDER 设置。</translation>
    </message>
    <message>
        <source>Publishing again the phrases of %1 (published by %2 at %3).</source>
        <translation>重新发布 %1 的短语（由 %2 于 %3 发布）。</translation>
    </message>
    <message>
        <source>%1: no such file, and %2</source>
        <translation>%1：没有这个文件，而且%2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>the text holds %1, which the phrase files (GBK) cannot store</source>
        <translation>文字中含有 %1，短语文件（GBK）无法保存</translation>
    </message>
    <message>
        <source>Nothing was published; problems found: %1.</source>
        <translation>未发布任何内容；发现的问题：%1 个。</translation>
    </message>
    <message>
        <source>%1 is no folder that can be reached; nothing was changed.</source>
        <translation>%1 不是可以访问的文件夹；什么都没有改变。</translation>
    </message>
    <message>
        <source>The team folder cannot be the data folder %1, nor lie inside it or around it.</source>
        <translation>团队文件夹不能是数据文件夹 %1，也不能位于其中或包含它。</translation>
    </message>
    <message>
        <source>This desk follows the team folder %1.</source>
        <translation>本机现在跟随团队文件夹 %1。</translation>
    </message>
    <message>
        <source>Nothing is published there yet; the lead publishes with replydeck --publish.</source>
        <translation>那里还没有发布任何内容；组长用 replydeck --publish 发布。</translation>
    </message>
    <message>
        <source>This desk has the team&apos;s current phrases (%1).</source>
        <translation>本机已有团队当前的短语（%1）。</translation>
    </message>
    <message>
        <source>The team&apos;s phrases are taken once they can be.</source>
        <translation>一旦可以，就会获取团队的短语。</translation>
    </message>
    <message>
        <source>The running Replydeck takes the team&apos;s phrases (%1) at its next look.</source>
        <translation>正在运行的 Replydeck 会在下一次查看时获取团队的短语（%1）。</translation>
    </message>
    <message>
        <source>This desk follows no team now; its phrases stay as they are and every set is its own again.</source>
        <translation>本机现在不跟随任何团队；短语保持原样，所有短语组重新归本机所有。</translation>
    </message>
    <message>
        <source>This desk has no agent name; set teamAgent in %1.</source>
        <translation>本机没有客服名称；请在 %1 中设置 teamAgent。</translation>
    </message>
    <message>
        <source>the team folder %1 cannot be reached</source>
        <translation>无法访问团队文件夹 %1</translation>
    </message>
    <message>
        <source>Nothing is published in the team folder %1 yet.</source>
        <translation>团队文件夹 %1 中还没有发布任何内容。</translation>
    </message>
    <message>
        <source>give only one of --team, --publish, --team-history and --team-report</source>
        <translation>--team、--publish、--team-history 和 --team-report 只能给出一个</translation>
    </message>
    <message>
        <source>--sets and --from go with --publish</source>
        <translation>--sets 和 --from 要与 --publish 一起使用</translation>
    </message>
    <message>
        <source>--csv goes with --team-report</source>
        <translation>--csv 要与 --team-report 一起使用</translation>
    </message>
    <message>
        <source>--team needs a folder, or &quot;off&quot;</source>
        <translation>--team 需要一个文件夹，或“off”</translation>
    </message>
    <message>
        <source>Follow the team folder FOLDER (off: no team).</source>
        <translation>跟随团队文件夹 FOLDER（off：不跟随团队）。</translation>
    </message>
    <message>
        <source>Publish this desk&apos;s phrases of the team&apos;s sets for the team.</source>
        <translation>把本机团队短语组中的短语发布给团队。</translation>
    </message>
    <message>
        <source>With --publish: the sets the team manages, such as 1,2,library.</source>
        <translation>与 --publish 一起使用：团队管理的短语组，例如 1,2,library。</translation>
    </message>
    <message>
        <source>With --publish: the phrases of a CSV file, or of an earlier snapshot (a rollback).</source>
        <translation>与 --publish 一起使用：CSV 文件中的短语，或较早快照的短语（回滚）。</translation>
    </message>
    <message>
        <source>List the team&apos;s snapshots.</source>
        <translation>列出团队的快照。</translation>
    </message>
    <message>
        <source>Print how often the team sent each of its phrases.</source>
        <translation>打印团队每条短语的发送次数。</translation>
    </message>
    <message>
        <source>With --team-report: print CSV.</source>
        <translation>与 --team-report 一起使用：输出 CSV。</translation>
    </message>
    <message>
        <source>The setting could not be stored in %1.</source>
        <translation>此设置无法保存到 %1。</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is not a plain file name</source>
        <translation>名称“%1”不是普通的文件名</translation>
    </message>
    <message>
        <source>%1 is not a plain folder</source>
        <translation>%1 不是普通文件夹</translation>
    </message>
    <message>
        <source>%1 is a link; the team folder holds plain files only</source>
        <translation>%1 是一个链接；团队文件夹只接受普通文件</translation>
    </message>
    <message>
        <source>%1 is not there (yet)</source>
        <translation>%1 （还）不存在</translation>
    </message>
    <message>
        <source>%1 lies outside the team folder</source>
        <translation>%1 位于团队文件夹之外</translation>
    </message>
    <message>
        <source>%1 is a link or no plain file; nothing was written there</source>
        <translation>%1 是链接或不是普通文件；没有写入任何内容</translation>
    </message>
    <message>
        <source>The team&apos;s pointer %1 is damaged: %2.</source>
        <translation>团队的指针文件 %1 已损坏：%2。</translation>
    </message>
    <message>
        <source>%1 has not arrived whole yet</source>
        <translation>%1 还没有完整到达</translation>
    </message>
    <message>
        <source>The snapshot %1 is not the one the pointer names: its size or hash differs.</source>
        <translation>快照 %1 不是指针文件所指的那个：大小或哈希值不同。</translation>
    </message>
    <message>
        <source>The snapshot %1 is damaged: %2.</source>
        <translation>快照 %1 已损坏：%2。</translation>
    </message>
    <message>
        <source>The snapshot %1 does not hold the time its name says.</source>
        <translation>快照 %1 中的时间与其名称不符。</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>它不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>it does not start with &quot;%1&quot;</source>
        <translation>它不是以“%1”开头</translation>
    </message>
    <message>
        <source>its line &quot;%1&quot; is not a new key=value</source>
        <translation>其中一行“%1”不是新的 key=value</translation>
    </message>
    <message>
        <source>it lacks a valid &quot;%1&quot;</source>
        <translation>它缺少有效的“%1”</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no set: the sets are 1 to 5 and &quot;library&quot;</source>
        <translation>“%1”不是短语组：短语组是 1 到 5 和“library”</translation>
    </message>
    <message>
        <source>it is larger than the cap of a snapshot</source>
        <translation>它超过了快照的大小上限</translation>
    </message>
    <message>
        <source>it has no phrases after its header (a file cut short?)</source>
        <translation>文件头之后没有短语（文件被截断了？）</translation>
    </message>
    <message>
        <source>its phrases are not marked as UTF-8</source>
        <translation>其中的短语没有标记为 UTF-8</translation>
    </message>
    <message>
        <source>its phrase line %1: %2</source>
        <translation>其短语第 %1 行：%2</translation>
    </message>
    <message>
        <source>its phrase line %1 is of set %2, which it does not manage</source>
        <translation>其短语第 %1 行属于短语组 %2，而该组不由它管理</translation>
    </message>
    <message>
        <source>its phrase line %1 holds a text the phrase files cannot store</source>
        <translation>其短语第 %1 行的文字无法保存到短语文件中</translation>
    </message>
    <message>
        <source>it lacks slots of set %1</source>
        <translation>它缺少短语组 %1 的位置</translation>
    </message>
    <message>
        <source>it is larger than the cap of a pointer</source>
        <translation>它超过了指针文件的大小上限</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>它被截断了</translation>
    </message>
    <message>
        <source>the team&apos;s pointer %1 is damaged (%2); remove it to start the team anew</source>
        <translation>团队的指针文件 %1 已损坏（%2）；删除它即可重新开始团队</translation>
    </message>
    <message>
        <source>Nothing was published: %1 published the snapshot %2 at %3, after the snapshot this desk last took (%4). Take the team&apos;s phrases first (a running Replydeck takes them within seconds; otherwise run replydeck --team with the folder again), then publish.</source>
        <translation>未发布任何内容：%1 于 %3 发布了快照 %2，晚于本机最后获取的快照（%4）。请先获取团队的短语（正在运行的 Replydeck 会在几秒内获取；否则请用该文件夹再次运行 replydeck --team），然后再发布。</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Nothing was published: %1</source>
        <translation>未发布任何内容：%1</translation>
    </message>
    <message>
        <source>Nothing was published: the current snapshot cannot be read (%1); name the sets with --sets.</source>
        <translation>未发布任何内容：无法读取当前快照（%1）；请用 --sets 指定短语组。</translation>
    </message>
    <message>
        <source>Nothing was published: the phrases are those of the current snapshot %1.</source>
        <translation>未发布任何内容：这些短语与当前快照 %1 的相同。</translation>
    </message>
    <message>
        <source>Published the snapshot %1 of the sets %2 for the team in %3.</source>
        <translation>已在 %3 为团队发布短语组 %2 的快照 %1。</translation>
    </message>
    <message>
        <source>the team folder holds no snapshot &quot;%1&quot;</source>
        <translation>团队文件夹中没有快照“%1”</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the start of %2 snapshots&apos; names</source>
        <translation>“%1”是 %2 个快照名称的开头</translation>
    </message>
    <message>
        <source>the snapshot %1 is damaged: %2</source>
        <translation>快照 %1 已损坏：%2</translation>
    </message>
    <message>
        <source>its name does not match its content</source>
        <translation>其名称与内容不符</translation>
    </message>
    <message>
        <source>The team folder holds no snapshot yet.</source>
        <translation>团队文件夹中还没有快照。</translation>
    </message>
    <message>
        <source>%1  refused: %2</source>
        <translation>%1  已拒绝：%2</translation>
    </message>
    <message>
        <source>no slot changed</source>
        <translation>没有位置改变</translation>
    </message>
    <message>
        <source>changed: %1</source>
        <translation>改变：%1</translation>
    </message>
    <message>
        <source>%1  %2  %3  sets %4  %5</source>
        <translation>%1  %2  %3  短语组 %4  %5</translation>
    </message>
    <message>
        <source> (against blank slots: its base %1 is not in the folder)</source>
        <translation>（与空位置比较：其基础快照 %1 不在文件夹中）</translation>
    </message>
    <message>
        <source>* is the snapshot in use. Publishing an older one again (--publish --from NAME) rolls the team back to it.</source>
        <translation>* 表示正在使用的快照。再次发布较早的快照（--publish --from NAME）会让团队回滚到它。</translation>
    </message>
    <message>
        <source>library</source>
        <translation>备用库</translation>
    </message>
    <message>
        <source>this desk has no agent name to write its usage under</source>
        <translation>本机没有客服名称，无法写入使用情况</translation>
    </message>
    <message>
        <source>%1 is not a usage file</source>
        <translation>%1 不是使用情况文件</translation>
    </message>
    <message>
        <source>Sends of the team&apos;s phrases (agents&apos; files read: %1):</source>
        <translation>团队短语的发送次数（已读取客服文件：%1 个）：</translation>
    </message>
    <message>
        <source>set      slot  sends  agents  phrase</source>
        <translation>短语组   位置  发送   客服    短语</translation>
    </message>
    <message>
        <source>Every phrase of the team was sent.</source>
        <translation>团队的每条短语都发送过。</translation>
    </message>
    <message>
        <source>Phrases nobody sent (%1):</source>
        <translation>没有人发送过的短语（%1 条）：</translation>
    </message>
    <message>
        <source>Passed over: %1</source>
        <translation>已跳过：%1</translation>
    </message>
    <message>
        <source>no team phrases yet</source>
        <translation>尚无团队短语</translation>
    </message>
    <message>
        <source>Team folder out of reach since %1; in use: %2</source>
        <translation>自 %1 起无法访问团队文件夹；正在使用：%2</translation>
    </message>
    <message>
        <source>Team: %1 in use; %2</source>
        <translation>团队：正在使用 %1；%2</translation>
    </message>
    <message>
        <source>Team: %1 in use</source>
        <translation>团队：正在使用 %1</translation>
    </message>
</context>
<context>
    <name>rd::win::Hotkey</name>
    <message>
        <source>it is not one key combination</source>
        <translation>它不是一个组合键</translation>
    </message>
    <message>
        <source>this program cannot grab that key</source>
        <translation>本程序无法占用这个键</translation>
    </message>
    <message>
        <source>Windows refused a window for it</source>
        <translation>Windows 拒绝为它创建窗口</translation>
    </message>
    <message>
        <source>another program holds it</source>
        <translation>另一个程序已占用它</translation>
    </message>
    <message>
        <source>Windows refused it</source>
        <translation>Windows 拒绝了它</translation>
    </message>
</context>
</TS>
